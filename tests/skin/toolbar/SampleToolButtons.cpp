/*
 * Supplies a fixed table of eight tool button descriptors for the toolbar tests. A function-local
 * static holds the table; one function returns it for direct comparison, and the other registers
 * that same object with the toolbar, which then consults it when looking up an identifier.
 */
#include "SampleToolButtons.h"

#include "foundation/Localized.h"

#include <QHash>

namespace vq::test {

namespace {

class Samples : public skin::ToolButtonDescriptors {
public:
    std::optional<skin::ToolButtonDescriptor> describe(const QString& identifier) const override
    {
        // An unlisted identifier gives nullopt, which tells the caller that this source does not
        // describe it.
        const auto it = m_table.constFind(identifier);
        return it == m_table.constEnd() ? std::nullopt : std::optional(*it);
    }
    QStringList identifiers() const override { return m_order; }

private:
    // Kept apart from the table because QHash has no defined order. Both must list the same
    // identifiers: one missing from the table would be announced but not described.
    const QStringList m_order = {"arrow", "rect", "pen", "mosaic", "note", "picker", "text", "ruler"};
    // The fields are the tooltip key, the symbol name, the menu for a right click (nullopt for
    // none) and the key of the accessible description, where empty means none.
    const QHash<QString, skin::ToolButtonDescriptor> m_table = {
        {"arrow", {foundation::textKey("箭头"), "hud.arrow", "arrowStrokeMenu", {}}},
        {"rect", {foundation::textKey("方框"), "rectangle", "rectStrokeMenu", {}}},
        {"pen",
         {foundation::textKey("画笔 · 拖动绘制 / 停顿长按规整图形"), "pencil.and.scribble", "penStrokeMenu", {}}},
        {"mosaic",
         {foundation::textKey("框选遮挡"), "hud.mask", "maskStyleMenu",
          foundation::textKey("拖出矩形，遮住敏感内容；可选黑色或马赛克")}},
        {"note", {foundation::textKey("注释 · 先写后放"), "text.bubble", std::nullopt, {}}},
        {"picker", {foundation::textKey("吸色器 · I"), "eyedropper.halffull", std::nullopt, {}}},
        {"text", {foundation::textKey("选取文字 · T"), "text.viewfinder", std::nullopt, {}}},
        {"ruler", {foundation::textKey("像素标尺 · R"), "ruler", std::nullopt, {}}},
    };
};

} // namespace

const skin::ToolButtonDescriptors& sampleToolButtons()
{
    // Built on first use and kept until the program ends, so the reference handed to the toolbar
    // stays valid between tests.
    static const Samples samples;
    return samples;
}

void addSampleToolButtons()
{
    skin::addToolButtonDescriptors(sampleToolButtons());
}

} // namespace vq::test

#include "SourceTree.h"

#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

using namespace vq::test;

namespace {

struct NamespaceBlock {
    QString name; // as written: "vq::shelf", "vq", "" for an anonymous one
    int line = 0;
    bool forwardOnly = false; // holds nothing but declarations of classes, maybe in nested namespaces
};

// The namespaces a header opens at file scope. Preprocessor lines and string literals are skipped;
// the text has no comments.
QList<NamespaceBlock> fileScopeNamespaces(const QString& text)
{
    static const QRegularExpression opening(QStringLiteral(R"(\bnamespace\s+([\w:]*)\s*\{)"));
    static const QRegularExpression forwardOnly(
        QStringLiteral(R"(^\s*((namespace\s+\w+\s*\{|\}|(class|struct)\s+\w+\s*;)\s*)*$)"));
    QList<NamespaceBlock> blocks;
    int depth = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'"' || c == u'\'') {
            qsizetype end = i;
            if (c == u'"' && stringLiteralAt(text, i, &end)) {
                i = end - 1;
            } else {
                for (++i; i < text.size() && text.at(i) != c; ++i) {
                    i += text.at(i) == u'\\' ? 1 : 0;
                }
            }
        } else if (c == u'#') {
            while (i < text.size() && text.at(i) != u'\n') {
                i += text.at(i) == u'\\' ? 2 : 1;
            }
        } else if (c == u'{') {
            ++depth;
        } else if (c == u'}') {
            --depth;
        } else if (depth == 0 && c == u'n') {
            const auto match =
                opening.match(text, i, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption);
            if (!match.hasMatch() || (i > 0 && (text.at(i - 1).isLetterOrNumber() || text.at(i - 1) == u'_'))) {
                continue;
            }
            // The block's end: the brace that closes it.
            qsizetype end = match.capturedEnd(0);
            for (int inner = 1; end < text.size() && inner > 0; ++end) {
                inner += text.at(end) == u'{' ? 1 : text.at(end) == u'}' ? -1 : 0;
            }
            const QString body = text.mid(match.capturedEnd(0), end - 1 - match.capturedEnd(0));
            blocks.append({match.captured(1), lineAt(text, i), forwardOnly.match(body).hasMatch()});
            i = end - 1;
        }
    }
    return blocks;
}

// What is wrong with the namespaces of a header of unit, or nothing. Its declarations go into
// vq::<unit> or a namespace nested in it that is named for a folder or a job (lower case, never
// like a class); a block of only forward declarations may name another unit's classes.
std::optional<QString> namespaceProblem(const QString& unit, const QString& text)
{
    const QString own = QStringLiteral("vq::") + unit;
    bool declaresOwn = false;
    for (const NamespaceBlock& block : fileScopeNamespaces(text)) {
        if (block.forwardOnly && !block.name.isEmpty()) {
            continue;
        }
        if (block.name != own && !block.name.startsWith(own + QStringLiteral("::"))) {
            return QStringLiteral("line %1 declares in \"%2\", not in %3").arg(block.line).arg(block.name, own);
        }
        for (const QString& nested : block.name.mid(own.size()).split(u':', Qt::SkipEmptyParts)) {
            if (nested.front().isUpper()) {
                return QStringLiteral("line %1: \"%2\" is named like a class").arg(block.line).arg(block.name);
            }
        }
        declaresOwn = true;
    }
    if (!declaresOwn) {
        return QStringLiteral("declares nothing in %1").arg(own);
    }
    return std::nullopt;
}

} // namespace

// Each unit keeps its code in its own namespace, so a name tells where it lives and two units'
// names cannot meet.
TEST(UnitNamespaces, EveryHeaderOfAUnitDeclaresItsUnitsNamespace)
{
    QStringList problems;
    QSet<QString> seen;
    for (const SourceFile& file : sourceFiles(QStringLiteral("src"))) {
        const QString unit = file.path.section(u'/', 1, 1);
        seen.insert(unit);
        if (!file.path.endsWith(QStringLiteral(".h"))) {
            continue;
        }
        if (const auto problem = namespaceProblem(unit, file.text)) {
            problems << file.path + QStringLiteral(": ") + *problem;
        }
    }
    ASSERT_GT(seen.size(), 10) << "the scan found hardly any units: is the source folder right?";
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
}

// The reading of a header on the shapes that pass and those that do not.
TEST(UnitNamespaces, TheCheckTellsOwnNestedAndForeignNamespacesApart)
{
    const struct {
        const char* text;
        bool passes;
    } cases[] = {
        {"namespace vq::shelf { class A {}; }", true},
        {"namespace vq { class Foreign; namespace platform { class Clock; } }\nnamespace vq::shelf { void f(); }",
         true},
        {"namespace vq::shelf::detail { int f(); }", true},
        {"#define X namespace vq {\nnamespace vq::shelf { const char* t = \"namespace vq { int x; }\"; }", true},
        {"namespace vq::shelf { void f(); }\nQ_DECLARE_METATYPE(vq::shelf::A)", true},
        {"namespace vq { class A {}; }", false},
        {"namespace vq { class Foreign; }", false},
        {"namespace vq::shelf { } namespace vq { void f(); }", false},
        {"namespace vq::shelf::ShelfThing { void f(); }", false},
        {"namespace vq::shelving { void f(); }", false},
        {"Q_DECLARE_LOGGING_CATEGORY(lcShelf)", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(!namespaceProblem(QStringLiteral("shelf"), withoutComments(QString::fromUtf8(c.text))), c.passes)
            << c.text;
    }
}

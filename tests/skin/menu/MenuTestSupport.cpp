/*
 * Routes the menu's services into counters and lists a test can read.
 */
#include "menu/MenuTestSupport.h"

#include "skin/SkinTestSupport.h"

namespace vq::test {

MenuFixture::MenuFixture() : m_clock(std::make_shared<platform::FakeClock>()), m_clockGuard(m_clock)
{
    pinInterfaceFont();
    skin::MenuServices& services = skin::menuServices();
    services.playRequestCount = [this] { return m_requests; };
    services.play = [this](skin::MenuSound sound) {
        // Counted as well as recorded, because playOther() raises the same count without adding a
        // sound.
        ++m_requests;
        m_sounds.append(sound);
    };
    services.scheduleMemoryRelief = [this](double delay) { m_reliefs.append(delay); };
}

MenuFixture::~MenuFixture()
{
    skin::resetMenuServices();
}

} // namespace vq::test

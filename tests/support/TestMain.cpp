#include "support/RealHomeGuard.h"
#include "support/TempHome.h"

#include <QApplication>
#include <gmock/gmock.h>

#include <cstdio>

namespace {

// Names each test that created one of the program's folders in the real home.
class RealHomeListener : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo&) override { m_guard.mark(); }
    void OnTestEnd(const ::testing::TestInfo& test) override
    {
        for (const QString& path : m_guard.created()) {
            std::fprintf(stderr, "FAIL: %s.%s reached the real home: it created %s\n", test.test_suite_name(),
                         test.name(), qPrintable(path));
            m_reached = true;
        }
    }
    bool reached() const { return m_reached; }

private:
    vq::test::RealHomeGuard m_guard;
    bool m_reached = false;
};

} // namespace

// Every test binary owns one QApplication, so fonts, images and widgets work the same
// under the offscreen platform and under a real X server. It runs in a private home (HOME and
// the XDG folders in a temporary folder made for this run and removed after it), so no test
// reads or writes the real folders of whoever runs it, and on the in-memory fakes of every
// system service: a test that wants a real backend installs it itself. A test that creates one
// of the program's folders in the real home all the same fails the run, by name.
int main(int argc, char** argv)
{
    ::testing::InitGoogleMock(&argc, argv);
    auto* listener = new RealHomeListener; // made before the private home hides the real one
    ::testing::UnitTest::GetInstance()->listeners().Append(listener); // which owns it
    const vq::test::TempHome home;
    qputenv("VORQUELL_PLATFORM", "fake");
    QApplication app(argc, argv);
    const int result = RUN_ALL_TESTS();
    return listener->reached() ? 1 : result;
}

#include <QApplication>
#include <gmock/gmock.h>

// Every test binary owns one QApplication, so fonts, images and widgets work the same
// under the offscreen platform and under a real X server.
int main(int argc, char** argv)
{
    ::testing::InitGoogleMock(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}

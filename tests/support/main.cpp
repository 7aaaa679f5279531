// Shared main for the GoogleTest executables: a QApplication on the
// offscreen platform, so windows can be built and painted without a display.
#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The compiled-in pictures sit in static libraries: naming their
    // registration keeps the linker from dropping it.
    Q_INIT_RESOURCE(shell);
    Q_INIT_RESOURCE(activities);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

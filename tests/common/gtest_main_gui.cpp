#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Veltrano"));
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

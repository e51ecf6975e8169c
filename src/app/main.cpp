// Tessarine: start-up.
#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Tessarine"));
    window.resize(573, 370);
    window.show();
    return QApplication::exec();
}

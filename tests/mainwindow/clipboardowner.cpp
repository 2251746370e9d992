// A second program that owns the clipboard: it puts its argument there, says "ready", and answers
// every request for it until it is ended. The other end of the paste tests.

#include <QClipboard>
#include <QGuiApplication>
#include <QTextStream>

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    QGuiApplication::clipboard()->setText(arguments.value(1), QClipboard::Clipboard);
    QTextStream(stdout) << "ready\n";
    return app.exec();
}

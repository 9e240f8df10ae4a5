// Leaks one object of its own from a slot the event loop calls, after the
// platform integration has made what Qt keeps to the end of the process:
// the leak check must report that object, from this file, and nothing else.
#include <QGuiApplication>
#include <QObject>
#include <QTimer>

namespace {

struct Probe {
    int values[20];
    QObject* object;  // 88 bytes in all
};

Probe* volatile kept = nullptr;

}  // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    QTimer::singleShot(0, &app, [&app] {
        Probe* p = new Probe{};
        p->object = new QObject;
        kept = p;
        kept = nullptr;
        app.quit();
    });
    return app.exec();
}

// A Qt plug-in in the fx folder that is no effect editor library.
#include <QObject>
#include <QtPlugin>

namespace zqtest_fx {

class TestForeign : public QObject {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.zq640.test.NotAnEffect/1.0")
};

}  // namespace zqtest_fx

#include "TestForeign.moc"

#include "support/TestEnv.h"
class Testdialog : public QObject
{
    Q_OBJECT
private slots:
    void placeholder() {}
};
KV_TEST_MAIN(Testdialog)
#include "tst_dialog.moc"

#include "support/TestEnv.h"
class Teststartup : public QObject
{
    Q_OBJECT
private slots:
    void placeholder() {}
};
KV_TEST_MAIN(Teststartup)
#include "tst_startup.moc"

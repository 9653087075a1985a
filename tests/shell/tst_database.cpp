#include "support/TestEnv.h"
class Testdatabase : public QObject
{
    Q_OBJECT
private slots:
    void placeholder() {}
};
KV_TEST_MAIN(Testdatabase)
#include "tst_database.moc"

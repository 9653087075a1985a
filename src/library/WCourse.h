#pragma once
// One course of the library list: its name and description, a click opens it,
// a right click or a long press shows its menu. GUI thread only.

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QWidget>

class QLabel;
class QMenu;

class WCourse : public QWidget
{
    Q_OBJECT
public:
    WCourse(const QByteArray &lid, const QByteArray &cid, const QString &path, const QJsonObject &info,
            QWidget *parent = nullptr);

    QString name() const { return m_name; }
    QString description() const { return m_desc; }
    QString path() const { return m_path; }
    QByteArray lid() const { return m_lid; }
    QByteArray cid() const { return m_cid; }
    QLabel *nameLabel() const { return m_nameLabel; }

    // The entry's menu, built fresh (entries in order, each a WAction).
    QMenu *buildMenu();
    QString supportUrl() const;
    QString downloadUrl() const;
    // Menu actions; the dialogs are non-blocking WDialogs.
    void showStorage();
    void changeStorage();
    void confirmDeleteFiles();
    void confirmDeleteCourse();
    // What the confirmed dialogs do. setPath and deleteFiles refuse a folder
    // that is not a usable course folder (and deleteFiles one whose "data" is a
    // link), show why and return false.
    bool setPath(const QString &folder);
    bool deleteFiles();
    void deleteCourse();

signals:
    void Open(const QByteArray &lid, const QByteArray &cid);
    void Deleted();   // the course left the library; the list must be rebuilt

protected:
    bool event(QEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    void showMenu(const QPoint &global);
    void showMessage(const QString &text);

    QLabel *m_nameLabel;
    QString m_name;
    QString m_desc;
    QString m_path;
    QByteArray m_lid;
    QByteArray m_cid;
    QString m_segment;   // the course's CDN path segment (header "cdn")
};

// A window for the auto-type end-to-end test: a start field that has the focus, a user
// name field and a password field. Everything it receives is written to the file named
// on the command line (JSON, replaced atomically on every change), so that the test can
// see which window got which keys.
//
// Usage: keyfeed_target OUTPUT_FILE WINDOW_TITLE

#include <QApplication>
#include <QEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QSaveFile>
#include <QVBoxLayout>
#include <QWidget>

namespace {

class TargetWindow : public QWidget
{
public:
    TargetWindow(QString outputFile, const QString &title)
        : _outputFile(std::move(outputFile))
    {
        setWindowTitle(title);
        auto *layout = new QVBoxLayout(this);
        for (QLineEdit **field : {&_start, &_user, &_password}) {
            *field = new QLineEdit(this);
            (*field)->installEventFilter(this);
            layout->addWidget(*field);
            connect(*field, &QLineEdit::textChanged, this, &TargetWindow::record);
        }
        _password->setEchoMode(QLineEdit::Password);
        const std::pair<QLineEdit *, const char *> names[] = {
            {_start, "start"}, {_user, "user"}, {_password, "password"}};
        for (const auto &[field, name] : names) {
            field->setObjectName(QString::fromLatin1(name));
            connect(field, &QLineEdit::returnPressed, this, [this, name = QString::fromLatin1(name)] {
                _enterIn.append(name);
                record();
            });
        }
        _start->setFocus();
        resize(400, 200);
    }

    // Every key press that reaches one of the fields, for diagnosing lost keys.
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        if (e->type() == QEvent::KeyPress) {
            const auto *key = static_cast<QKeyEvent *>(e);
            _keys.append(QJsonObject{{"field", watched->objectName()},
                                     {"key", QKeySequence(key->key() | key->modifiers()).toString()},
                                     {"text", key->text()}});
            record();
        }
        return QWidget::eventFilter(watched, e);
    }

protected:
    bool event(QEvent *e) override
    {
        const bool handled = QWidget::event(e);
        if (e->type() == QEvent::WindowActivate || e->type() == QEvent::WindowDeactivate)
            record();
        return handled;
    }

private:
    void record()
    {
        QJsonObject state{{"active", isActiveWindow()},
                          {"start", _start->text()},
                          {"user", _user->text()},
                          {"password", _password->text()},
                          {"enterIn", QJsonValue::fromVariant(_enterIn)},
                          {"keys", _keys}};
        QSaveFile file(_outputFile);
        if (file.open(QIODevice::WriteOnly)) {
            file.write(QJsonDocument(state).toJson(QJsonDocument::Compact));
            file.commit();
        }
    }

    QString _outputFile;
    QLineEdit *_start = nullptr;
    QLineEdit *_user = nullptr;
    QLineEdit *_password = nullptr;
    QStringList _enterIn;
    QJsonArray _keys;
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc != 3)
        return 2;
    TargetWindow window(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]));
    window.show();
    window.activateWindow();
    return app.exec();
}

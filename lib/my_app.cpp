/*
 * Sets up the root window. The constructor starts the automatic lock with the shared navigator key
 * and installs the app's own translations and the toolkit's translations for the resolved
 * language. It pushes the login or welcome screen onto the navigator, then wires lifecycle and
 * pointer listeners. Lifecycle changes flow through _onStateChanged into a hide flag, and
 * rebuild() pushes that flag to the privacy layer.
 */
#include "my_app.h"

#include "auto_lock_service.h"
#include "l10n/app_localizations.h"
#include "login_screen.h"
#include "ui/pointer_activity_filter.h"
#include "welcome_screen.h"

#include <QLocale>
#include <QTranslator>
#include <QVBoxLayout>

MyApp::MyApp(bool isSetupComplete, const QStringList &preferredLanguages)
    : QWidget(nullptr)
    , _isSetupComplete(isSetupComplete)
    , _navigatorKey(std::make_shared<NavigatorKey>())
    , _privacy(this)
{
    setObjectName(QStringLiteral("myApp"));
    setWindowTitle(QStringLiteral("Kelmora"));
    setMinimumSize(400, 560);

    // The first inactivity period starts before any screen is shown.
    AutoLockService::instance().initialize(_navigatorKey);

    // English or Spanish from the system's languages; any other language gets English.
    _language = AppLocalizations::resolveLanguage(preferredLanguages);
    AppLocalizations::install(this, AppLocalizations::delegate().load(_language));
    _toolkitTranslations = AppLocalizations::installToolkitTranslations(_language);
    setLocale(QLocale(_language));

    _navigator = new Navigator(_navigatorKey, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_navigator);
    // A finished setup opens the login screen. Otherwise the first run starts at the welcome
    // screen.
    if (_isSetupComplete)
        _navigator->push(new LoginScreen);
    else
        _navigator->push(new WelcomeScreen);

    _listener = new AppLifecycleListener(this, [this](AppLifecycleState state) { _onStateChanged(state); });
    // Every pointer event the filter reports restarts the inactivity countdown of the automatic
    // lock.
    _pointerFilter = new PointerActivityFilter([] { AutoLockService::instance().resetTimer(); }, this);
}

MyApp::~MyApp()
{
    // Both are deleted here, before the members and the Qt children are torn down. This keeps
    // their callbacks, which capture this, from reaching a half-destroyed window.
    delete _pointerFilter;
    delete _listener;
    AppLocalizations::uninstall(this);
}

void MyApp::_onStateChanged(AppLifecycleState state)
{
    switch (state) {
    case AppLifecycleState::Paused:
    case AppLifecycleState::Hidden:
        // Paused and Hidden cover the content, Resumed uncovers it, and Inactive and Detached
        // leave the current state as it is.
        _hideContent = true;
        break;
    case AppLifecycleState::Resumed:
        _hideContent = false;
        break;
    case AppLifecycleState::Inactive:
    case AppLifecycleState::Detached:
        break;
    }
    // Runs for every state, including those that leave the flag unchanged; it only reapplies the
    // current flag.
    rebuild();
}

void MyApp::rebuild()
{
    _privacy.setShown(_hideContent);
}

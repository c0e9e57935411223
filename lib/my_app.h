#pragma once

#include "ui/app_lifecycle_listener.h"
#include "ui/navigator.h"
#include "ui/privacy_layer.h"

#include <QWidget>

#include <memory>

class AppLocalizations;
class PointerActivityFilter;
class QTranslator;

// The root window: holds the one navigator (whose key it hands to the automatic
// lock), chooses the first screen, the language, covers its content while the app
// is minimised, and reports every pointer press or drag as activity.
class MyApp : public QWidget
{
    Q_OBJECT
public:
    // preferredLanguages: the system's, most preferred first (QLocale::uiLanguages()).
    explicit MyApp(bool isSetupComplete, const QStringList &preferredLanguages);
    ~MyApp() override;

    bool isSetupComplete() const { return _isSetupComplete; }
    Navigator *navigator() const { return _navigator; }
    const std::shared_ptr<NavigatorKey> &navigatorKey() const { return _navigatorKey; }
    QString language() const { return _language; }

    void _onStateChanged(AppLifecycleState state);
    bool isContentHidden() const { return _hideContent; }
    const PrivacyLayer &privacyLayer() const { return _privacy; }

    QSize sizeHint() const override { return {960, 720}; }

private:
    void rebuild();

    const bool _isSetupComplete;
    bool _hideContent = false;
    std::shared_ptr<NavigatorKey> _navigatorKey;
    QString _language;
    std::unique_ptr<QTranslator> _toolkitTranslations;
    Navigator *_navigator = nullptr;
    PrivacyLayer _privacy;
    AppLifecycleListener *_listener = nullptr;
    PointerActivityFilter *_pointerFilter = nullptr;
};

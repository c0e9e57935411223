/*
 * Windows Hello verification runs the blocking WinRT UserConsentVerifier calls on a QtConcurrent
 * worker thread and awaits the resulting future from the coroutine. Each worker function joins a
 * multi-threaded apartment, catches WinRT errors and returns an Outcome instead of throwing across
 * threads. On the awaiting side, a non-empty error code becomes a LocalAuthPlatformError;
 * otherwise the boolean is the result. The prompt's owner is the window that is in the foreground
 * when authenticate starts.
 */
#include "platform/windows/local_auth_windows_hello.h"

#include <QCoro/QCoroFuture>
#include <QtConcurrent>

#include <windows.h>

#include <UserConsentVerifierInterop.h>
#include <winrt/Windows.Foundation.h>
#include <winrt/Windows.Security.Credentials.UI.h>

#include <string>
#include <utility>

namespace {

using winrt::Windows::Foundation::IAsyncOperation;
using winrt::Windows::Security::Credentials::UI::UserConsentVerificationResult;
using winrt::Windows::Security::Credentials::UI::UserConsentVerifier;
using winrt::Windows::Security::Credentials::UI::UserConsentVerifierAvailability;

// Outcome of one call, carried back from the worker thread without exceptions.
struct Outcome
{
    // Meaningful only when errorCode is empty.
    bool value = false;
    QString errorCode; // empty: no platform error
    QString errorMessage;
};

// Maps the failure results to fixed code names; any value not listed here becomes "Unknown".
QString codeOf(UserConsentVerificationResult result)
{
    switch (result) {
    case UserConsentVerificationResult::DeviceNotPresent:
        return QStringLiteral("DeviceNotPresent");
    case UserConsentVerificationResult::NotConfiguredForUser:
        return QStringLiteral("NotConfiguredForUser");
    case UserConsentVerificationResult::DisabledByPolicy:
        return QStringLiteral("DisabledByPolicy");
    case UserConsentVerificationResult::DeviceBusy:
        return QStringLiteral("DeviceBusy");
    default:
        return QStringLiteral("Unknown");
    }
}

Outcome checkAvailability()
{
    Outcome outcome;
    try {
        // Pool threads are reused; joining the same apartment again succeeds, and a failure such
        // as a thread already in another apartment type is caught below.
        winrt::init_apartment(winrt::apartment_type::multi_threaded);
        const UserConsentVerifierAvailability availability =
            UserConsentVerifier::CheckAvailabilityAsync().get();
        outcome.value = availability == UserConsentVerifierAvailability::Available;
    } catch (const winrt::hresult_error &e) {
        // The HRESULT is written in hex after a cast to qint32, so a negative code such as
        // 0x80004005 appears as -7fffbffb.
        outcome.errorCode = QString::number(static_cast<qint32>(e.code().value), 16);
        outcome.errorMessage = QString::fromStdWString(std::wstring(e.message()));
    }
    return outcome;
}

Outcome verify(HWND owner, std::wstring reason)
{
    Outcome outcome;
    try {
        winrt::init_apartment(winrt::apartment_type::multi_threaded);
        // The interop interface takes an owner window handle, which RequestVerificationAsync has
        // no parameter for.
        auto interop = winrt::get_activation_factory<UserConsentVerifier, IUserConsentVerifierInterop>();
        IAsyncOperation<UserConsentVerificationResult> operation{nullptr};
        // message must stay alive during the call, because get_abi only lends its handle.
        const winrt::hstring message(reason);
        // The new operation is returned through put_abi, and guid_of supplies the interface ID it
        // is typed by.
        winrt::check_hresult(interop->RequestVerificationForWindowAsync(
            owner, static_cast<HSTRING>(winrt::get_abi(message)), winrt::guid_of<decltype(operation)>(),
            winrt::put_abi(operation)));
        const UserConsentVerificationResult result = operation.get();
        switch (result) {
        case UserConsentVerificationResult::Verified:
            outcome.value = true;
            break;
        case UserConsentVerificationResult::Canceled:
        case UserConsentVerificationResult::RetriesExhausted:
            outcome.value = false; // cancelled, or the user was not recognised
            break;
        // Device absent, not configured, disabled by policy or busy become platform errors rather
        // than a plain false.
        default:
            outcome.errorCode = codeOf(result);
            outcome.errorMessage = QStringLiteral("Windows Hello cannot verify the user.");
            break;
        }
    } catch (const winrt::hresult_error &e) {
        outcome.errorCode = QString::number(static_cast<qint32>(e.code().value), 16);
        outcome.errorMessage = QString::fromStdWString(std::wstring(e.message()));
    }
    return outcome;
}

} // namespace

QCoro::Task<bool> LocalAuthWindowsHello::isDeviceSupported()
{
    // The coroutine suspends here without blocking the calling thread until the worker finishes.
    const Outcome outcome = co_await QtConcurrent::run(&checkAvailability);
    if (!outcome.errorCode.isEmpty())
        throw LocalAuthPlatformError(outcome.errorCode, outcome.errorMessage);
    co_return outcome.value;
}

QCoro::Task<bool> LocalAuthWindowsHello::authenticate(QString reason)
{
    // The prompt belongs to the window the user is working in: ours.
    HWND owner = GetForegroundWindow();
    // The worker gets its own converted copy of the reason, moved into the lambda, so it never
    // touches the QString.
    std::wstring text = reason.toStdWString();
    const Outcome outcome =
        co_await QtConcurrent::run([owner, text = std::move(text)] { return verify(owner, text); });
    if (!outcome.errorCode.isEmpty())
        throw LocalAuthPlatformError(outcome.errorCode, outcome.errorMessage);
    co_return outcome.value;
}

// This is the Windows backend that createLocalAuthenticator falls back to when no test factory is
// installed.
std::shared_ptr<LocalAuthenticator> createPlatformLocalAuthenticator()
{
    return std::make_shared<LocalAuthWindowsHello>();
}

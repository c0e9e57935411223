// keyfeed: types a user name and a password into the window that was active before the
// app. Started by the app for each auto-type; reads two lines from standard input, switches
// back with Alt+Tab and types Tab, the user name, Tab, the password and Enter.

#include "keyfeed_records.h"
#include "keyfeed_windows.h"

#include <cstdio>
#include <exception>
#include <string>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#endif

namespace {

void wipe(std::string &text)
{
    volatile char *bytes = text.data();
    for (std::size_t i = 0; i < text.size(); ++i)
        bytes[i] = 0;
    text.clear();
}

int run()
{
#ifdef _WIN32
    // Text mode would turn a Ctrl+Z byte into the end of the input and rewrite line ends.
    _setmode(_fileno(stdin), _O_BINARY);
#endif
    keyfeed::LineReader reader(
        [](char *buffer, std::size_t size) { return std::fread(buffer, 1, size, stdin); });
    keyfeed::Credentials credentials = keyfeed::readCredentials(reader);

    int status = 0;
    try {
        keyfeed::sleepMilliseconds(200);
        keyfeed::switchFocus();
        keyfeed::sleepMilliseconds(1000);
        keyfeed::pressKey("tab");
        keyfeed::sleepMilliseconds(100);
        keyfeed::typeString(credentials.userName);
        keyfeed::sleepMilliseconds(50);
        keyfeed::pressKey("tab");
        keyfeed::sleepMilliseconds(50);
        keyfeed::typeString(credentials.password);
        keyfeed::sleepMilliseconds(100);
        keyfeed::pressKey("enter");
        std::fputs("Auto-type completado.\n", stdout);
        std::fflush(stdout);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "keyfeed: %s\n", error.what());
        status = 2;
    }
    wipe(credentials.userName);
    wipe(credentials.password);
    return status;
}

} // namespace

#ifdef _WIN32
// Linked for the graphical subsystem so that no console window opens; the standard
// streams are still the pipes the app hands over.
int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    return run();
}
#else
int main()
{
    return run();
}
#endif

// The Linux backend of local user verification: fingerprints through fprintd. Without
// the service or a device it answers "not supported", as LocalAuthUnavailable did.
#include "platform/linux/local_auth_fprintd.h"

std::shared_ptr<LocalAuthenticator> createPlatformLocalAuthenticator()
{
    return std::make_shared<LocalAuthFprintd>();
}

/*
 * Maps each permission status to fixed text for log lines; a value outside the enum gives
 * "Unknown".
 */
#include "platform/Notifications.h"

namespace platform {

const char* PermissionStatusName(PermissionStatus s) {
    switch (s) {
        case PermissionStatus::Pending: return "Pending";
        case PermissionStatus::Allowed: return "Allowed";
        case PermissionStatus::Denied: return "Denied";
        case PermissionStatus::NotDetermined: return "NotDetermined";
    }
    return "Unknown";
}

}  // namespace platform

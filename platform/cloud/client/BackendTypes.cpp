/*
 * Formats a service error as one line of text for reports.
 */
#include "platform/cloud/client/BackendTypes.h"

namespace cloud {

std::string ServiceError::Report() const { return name + " (" + std::to_string(number) + "): " + message; }

}  // namespace cloud

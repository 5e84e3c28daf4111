#pragma once
// For the tests that run the app's request layer against the server started in-process: the
// request sender's settings that reach it under one user (`uuid`, `guid`).

#include <string>
#include <utility>

#include "app/flow/server/request_sender.h"
#include "records/apis/server_endpoints.h"

namespace Taleweave::Tools::Testing {

inline App::RequestSender::Settings SenderSettings(const std::string& baseUrl, std::string package, std::string uuid,
                                                   std::string guid, std::string version) {
    App::RequestSender::Settings settings;
    settings.transport = {std::move(package),
                          Records::EndpointUrl(baseUrl, Records::kApiPath),
                          Records::EndpointUrl(baseUrl, Records::kTokenPath),
                          std::string(Records::kOAuthClientId),
                          "dev-secret",
                          std::move(uuid),
                          std::move(guid),
                          0};
    settings.version = std::move(version);
    return settings;
}

}  // namespace Taleweave::Tools::Testing

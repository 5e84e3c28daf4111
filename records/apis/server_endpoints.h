#pragma once
// Where the app's server exchanges go on a server address, and the local store's receipt
// form: the names the app's configuration defaults and the loopback server share.

#include <string>
#include <string_view>

namespace Taleweave::Records {

// The OAuth token endpoint (password grant, form POST), relative to the server's base URL.
inline constexpr std::string_view kTokenPath = "/oauth/token";
// The API endpoint: one MessagePack request record per POST.
inline constexpr std::string_view kApiPath = "/api";
// The static content area (manifests, drama files, chapter and resource files).
inline constexpr std::string_view kContentPath = "/content/";
// The OAuth client id the app sends.
inline constexpr std::string_view kOAuthClientId = "2";

// A receipt of the desktop store is a JSON object with these members (all texts): the store's
// name, the store transaction id (credited once by the server) and the store product id.
inline constexpr std::string_view kReceiptStoreKey = "Store";
inline constexpr std::string_view kReceiptTransactionKey = "TransactionID";
inline constexpr std::string_view kReceiptProductKey = "ProductID";

// `baseUrl` (as "http://127.0.0.1:8080", with or without a final "/") joined with `path`.
inline std::string EndpointUrl(std::string_view baseUrl, std::string_view path) {
    while (!baseUrl.empty() && baseUrl.back() == '/') baseUrl.remove_suffix(1);
    std::string url(baseUrl);
    url += path;
    return url;
}

}  // namespace Taleweave::Records

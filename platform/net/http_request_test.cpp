#include <gtest/gtest.h>

#include "platform/net/http_client.h"

namespace Taleweave::Platform {
namespace {

TEST(HttpHeadersTest, NamesMatchWithoutRegardToCase) {
    HttpHeaders headers{{"Content-Type", "text/plain"}, {"X-Amz-Meta-CustomHash", "ab12"}};
    headers.Add("set-cookie", "a=1");
    headers.Add("Set-Cookie", "b=2");
    EXPECT_EQ(headers.Get("content-type"), "text/plain");
    EXPECT_EQ(headers.Get("x-amz-meta-customhash"), "ab12");
    EXPECT_EQ(headers.Get("X-Missing", "none"), "none");
    EXPECT_EQ(headers.Find("X-Missing"), nullptr);
    EXPECT_EQ(headers.GetAll("SET-COOKIE"), (std::vector<std::string>{"a=1", "b=2"}));

    headers.Set("SET-COOKIE", "c=3");  // one line left, where the first was
    ASSERT_EQ(headers.Size(), 3u);
    EXPECT_EQ(headers.Entries()[2].name, "SET-COOKIE");
    EXPECT_EQ(headers.Get("set-cookie"), "c=3");
    EXPECT_EQ(headers.Remove("content-TYPE"), 1u);
    EXPECT_FALSE(headers.Contains("Content-Type"));
    EXPECT_FALSE(HttpHeaders::NameEquals("X-A", "X-AB"));
}

TEST(HttpRequestTest, FormEncodingEscapesEverythingButSafeCharacters) {
    const std::pair<std::vector<std::pair<std::string, std::string>>, std::string> cases[] = {
        {{{"grant_type", "password"}, {"scope", "*"}}, "grant_type=password&scope=*"},
        {{{"a b", "c&d=e"}}, "a+b=c%26d%3De"},
        {{{"name", "Jürgen"}}, "name=J%C3%BCrgen"},
        {{{"k", ""}, {"", "v"}}, "k=&=v"},
        {{{"x", "+/~%"}}, "x=%2B%2F%7E%25"},
        {{}, ""},
    };
    for (const auto& [fields, expected] : cases) {
        EXPECT_EQ(FormUrlEncode(fields), expected);
    }
    const HttpRequest form = HttpRequest::PostForm("https://example.org/token", {{"a", "1"}});
    EXPECT_EQ(form.method, HttpMethod::Post);
    EXPECT_EQ(form.headers.Get("content-type"), "application/x-www-form-urlencoded; charset=utf-8");
    EXPECT_EQ(std::string(form.body.begin(), form.body.end()), "a=1");
}

TEST(HttpRequestTest, RedactedAddressesKeepNoSecrets) {
    const std::pair<const char*, const char*> cases[] = {
        {"https://cdn.example.org/a/b.png?X-Amz-Signature=abc#frag", "https://cdn.example.org/a/b.png"},
        {"http://user:secret@host:8080/path?q=1", "http://host:8080/path"},
        {"https://user@host", "https://host"},
        {"https://host/p@th", "https://host/p@th"},
        {"not a url?x", "not a url"},
    };
    for (const auto& [url, expected] : cases) {
        EXPECT_EQ(RedactUrl(url), expected);
    }
}

TEST(HttpResponseTest, ErrorMessageCoversTransportAndStatus) {
    HttpResponse response;
    response.status = 200;
    EXPECT_TRUE(response.Succeeded());
    EXPECT_EQ(response.ErrorMessage(), "");
    response.status = 404;
    response.reason = "Not Found";
    EXPECT_TRUE(response.Completed());
    EXPECT_FALSE(response.Succeeded());
    EXPECT_EQ(response.ErrorMessage(), "HTTP 404 Not Found");
    response.error = HttpError::Timeout;
    response.errorText = "Operation timed out";
    EXPECT_FALSE(response.Completed());
    EXPECT_EQ(response.ErrorMessage(), "Operation timed out");
}

TEST(HttpClientTest, BadRequestsFailOnTheNextPollWithoutBeingSent) {
    struct Case {
        HttpRequest request;
        HttpError error;
    };
    HttpRequest injected = HttpRequest::Get("http://127.0.0.1:9/");
    injected.headers.Add("X-Token", "secret-value\r\nX-Evil: 1");
    HttpRequest badName = HttpRequest::Get("http://127.0.0.1:9/");
    badName.headers.Add("Bad Name", "v");
    HttpRequest reserved = HttpRequest::Get("http://127.0.0.1:9/");
    reserved.headers.Add("content-length", "5");
    HttpRequest negative = HttpRequest::Get("http://127.0.0.1:9/");
    negative.maxRedirects = -1;
    std::vector<Case> cases;
    cases.push_back({HttpRequest::Get("file:///etc/passwd"), HttpError::UnsupportedScheme});
    cases.push_back({HttpRequest::Get("ftp://127.0.0.1/x"), HttpError::UnsupportedScheme});
    cases.push_back({HttpRequest::Get("not an address"), HttpError::InvalidRequest});
    cases.push_back({HttpRequest::Get(""), HttpError::InvalidRequest});
    cases.push_back({injected, HttpError::InvalidRequest});
    cases.push_back({badName, HttpError::InvalidRequest});
    cases.push_back({reserved, HttpError::InvalidRequest});
    cases.push_back({negative, HttpError::InvalidRequest});

    HttpClient client;
    std::vector<HttpResponse> results(cases.size());
    std::vector<int> calls(cases.size(), 0);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        client.Send(cases[i].request, [&, i](HttpResponse response) {
            results[i] = std::move(response);
            ++calls[i];
        });
    }
    EXPECT_EQ(std::count(calls.begin(), calls.end(), 0), static_cast<long>(cases.size()));
    EXPECT_EQ(client.PendingCount(), cases.size());
    client.Poll();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(calls[i], 1);
        EXPECT_EQ(results[i].error, cases[i].error);
        EXPECT_FALSE(results[i].errorText.empty());
        EXPECT_EQ(results[i].errorText.find("secret-value"), std::string::npos);
    }
    EXPECT_EQ(client.PendingCount(), 0u);
}

TEST(HttpClientTest, CancelledBadRequestIsNeverCalledBack) {
    HttpClient client;
    int calls = 0;
    const HttpRequestId id = client.Send(HttpRequest::Get("gopher://x"), [&](HttpResponse) { ++calls; });
    EXPECT_NE(id, 0u);
    EXPECT_TRUE(client.Cancel(id));
    EXPECT_FALSE(client.Cancel(id));
    client.Poll();
    EXPECT_EQ(calls, 0);

    // Cancelled by an earlier callback of the same poll.
    int first = 0;
    int second = 0;
    HttpRequestId secondId = 0;
    client.Send(HttpRequest::Get("gopher://a"), [&](HttpResponse) {
        ++first;
        EXPECT_TRUE(client.Cancel(secondId));
    });
    secondId = client.Send(HttpRequest::Get("gopher://b"), [&](HttpResponse) { ++second; });
    client.Poll();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
    EXPECT_EQ(client.PendingCount(), 0u);
}

}  // namespace
}  // namespace Taleweave::Platform

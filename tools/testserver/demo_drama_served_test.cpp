// The server with no --content: it serves the demo drama the build made, each file with its
// MD5, and the manifest with every asset's hash filled in.

#include <gtest/gtest.h>
#include <httplib.h>

#include <regex>
#include <set>
#include <string>

#include "common/digest.h"
#include "records/apis/server_endpoints.h"
#include "tools/testserver/content_area.h"
#include "tools/testserver/server_options.h"
#include "tools/testserver/test_server.h"

namespace Taleweave::Tools {
namespace {

TEST(DemoDramaServed, WithoutContentTheServerServesTheDemoDrama) {
    CommandLine line;
    std::string error;
    ASSERT_TRUE(ParseCommandLine({"--port", "0"}, line, &error)) << error;
    const std::filesystem::path folder = DefaultContentDir();
    ASSERT_EQ(line.server.contentDir, folder);
    TestServer server(line.server);
    ASSERT_TRUE(server.Start(&error)) << error;
    httplib::Client client("127.0.0.1", server.Port());
    const std::string content(Records::kContentPath);

    const auto drama = client.Get(content + "drama.bin");
    ASSERT_TRUE(drama);
    ASSERT_EQ(drama->status, 200);
    const auto expected = Common::Md5HexOfFile(folder / "drama.bin");
    ASSERT_TRUE(expected);
    EXPECT_EQ(Common::Md5Hex(drama->body), *expected);
    EXPECT_EQ(drama->get_header_value("x-amz-meta-customhash"), *expected);

    const auto manifest = client.Get(content + std::string(ContentArea::kManifestName));
    ASSERT_TRUE(manifest);
    ASSERT_EQ(manifest->status, 200);
    EXPECT_NE(manifest->body.find("data=\"drama.bin\""), std::string::npos);
    const std::regex asset("<asset hash=\"([0-9a-f]{32})\" path=\"([^\"]+)\"/>");
    std::set<std::string> paths;
    for (auto it = std::sregex_iterator(manifest->body.begin(), manifest->body.end(), asset); it != std::sregex_iterator();
         ++it) {
        const std::string path = (*it)[2];
        paths.insert(path);
        EXPECT_EQ(Common::Md5HexOfFile(folder / path).value_or("missing"), (*it)[1].str()) << path;
    }
    EXPECT_TRUE(paths.contains("drama.bin"));
    EXPECT_TRUE(paths.contains("ep2/ch2/commands.bin"));
    EXPECT_EQ(manifest->body.find("<asset path="), std::string::npos) << "an asset without its hash";
    for (const std::string& logged : server.Log().Lines()) {
        EXPECT_EQ(logged.find("lacks"), std::string::npos) << logged;
        EXPECT_EQ(logged.find("missing"), std::string::npos) << logged;
    }
    EXPECT_EQ(server.Log().CountOf("ERROR"), 0u);
    server.Stop();
}

}  // namespace
}  // namespace Taleweave::Tools

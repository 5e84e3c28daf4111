/*
 * Reads fixture files from the directory the build passes in as TW_SPINE_FIXTURE_DIR and parses
 * them into an atlas and skeleton data.
 */
#include "player/skeletal/spine/testing/fixtures.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "player/skeletal/spine/skeleton_json.h"

namespace Taleweave::Player::Spine::Testing {

std::string ReadFixture(const std::string& name) {
    const std::string path = std::string(TW_SPINE_FIXTURE_DIR) + "/" + name;
    // Binary mode keeps the bytes as stored, with no line-end translation.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        ADD_FAILURE() << "cannot read fixture " << path;
        return {};
    }
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

SkeletonFixture LoadFixture(const std::string& name) {
    SkeletonFixture f;
    // The atlas comes first because the skeleton is read against it.
    f.atlas = std::make_shared<Atlas>(Atlas::Parse(ReadFixture(name + ".atlas")).value());
    f.data = SkeletonJson::Read(ReadFixture(name + ".json"), f.atlas).value();
    return f;
}

}  // namespace Taleweave::Player::Spine::Testing

// The back ends' files (sounds, meshes, fonts, images): one over its kind's limit is refused before
// it is read, a missing one is named, and the readers still take the game's own files.
#include "platform/file_io.hpp"
#include "platform/sdl/audio_clip.hpp"
#include "platform/sdl/mesh_data.hpp"
#include "platform/sdl/sprites.hpp"
#include "platform/sdl/text_layout.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <unistd.h>

namespace rf {
namespace {

namespace fs = std::filesystem;

// One row per kind of file. The label marks failures in the test log, and the kind supplies the
// name and byte limit from which the expected messages are built.
struct Reader {
    const char* label;
    const char* file;
    FileKind kind;
    // Returns false on a refusal, with the reason in error.
    std::function<bool(const std::string& path, std::string& error)> read;
};

// Each lambda gives a loader the common signature and drops what it loaded, since the table's test
// looks just at the result and the message.
const Reader kReaders[] = {
    {"sound", "clip.wav", file_kind::kSound,
     [](const std::string& p, std::string& e) {
         sdl::PcmClip clip;
         return sdl::LoadClipFile(p, clip, e);
     }},
    {"mesh", "model.obj", file_kind::kMesh,
     [](const std::string& p, std::string& e) {
         sdl::MeshData mesh;
         return sdl::LoadObjFile(p, mesh, e);
     }},
    {"font", "face.ttf", file_kind::kFont,
     [](const std::string& p, std::string& e) {
         sdl::FontAtlas atlas;
         // The empty second path means no bold face.
         return atlas.LoadFamilyFromFiles(p, "", e);
     }},
    {"image", "picture.png", file_kind::kImage,
     [](const std::string& p, std::string& e) {
         sdl::SpriteImage img;
         return sdl::LoadImageFile(p, img, e);
     }},
};

class AssetFiles : public ::testing::Test {
protected:
    fs::path dir;
    void SetUp() override {
        std::random_device rd;
        // Two random draws in the name keep test processes running side by side out of each
        // other's folders.
        dir = fs::temp_directory_path() / ("rf_asset_files_" + std::to_string(rd()) + std::to_string(rd()));
        fs::create_directories(dir);
    }
    void TearDown() override {
        // With an error_code, remove_all reports a failed cleanup there instead of throwing out of
        // TearDown.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

TEST_F(AssetFiles, OverTheLimitOrMissingIsRefusedWithTheFileNamed) {
    for (const Reader& r : kReaders) {
        SCOPED_TRACE(r.label);
        // Sparse: large on paper, nothing on disk.
        const std::string huge = (dir / r.file).string();
        // The temporary stream closes at the end of this statement, so the bytes are on file
        // before the resize. The same four bytes serve all the kinds, because the size has to be
        // refused before the content matters.
        std::ofstream(huge) << "RIFF";
        // One byte over is the smallest size that must be refused, so this pins the exact edge of
        // the limit.
        fs::resize_file(huge, r.kind.maxBytes + 1);
        std::string error;
        EXPECT_FALSE(r.read(huge, error));
        // The whole message is compared, so changing its wording in the reader means changing it
        // here too.
        EXPECT_EQ(error, huge + ": cannot read the " + r.kind.name +
                             ": too large: " + std::to_string(r.kind.maxBytes + 1) + " bytes, more than the limit of " +
                             std::to_string(r.kind.maxBytes));

        const std::string none = (dir / ("none_" + std::string(r.file))).string();
        // The same error string is passed again, still holding the first message; the reader must
        // replace it, not append to it.
        EXPECT_FALSE(r.read(none, error));
        EXPECT_EQ(error, none + ": cannot read the " + r.kind.name + ": missing");
    }
}

TEST_F(AssetFiles, TheGamesOwnFilesAreWithinTheirLimits) {
    const fs::path data = fs::path(RINGFIRE_TEST_DIR) / ".." / "data";
    const struct {
        const char* folder;
        FileKind kind;
    } folders[] = {{"sounds", file_kind::kSound},
                   {"fonts", file_kind::kFont},
                   {"scenes", file_kind::kData},
                   {"templates", file_kind::kData},
                   {"anim", file_kind::kData}};
    for (const auto& f : folders) {
        SCOPED_TRACE(f.folder);
        uintmax_t largest = 0;
        for (const auto& e : fs::recursive_directory_iterator(data / f.folder))
            if (e.is_regular_file()) largest = std::max(largest, e.file_size());
        // Without this, a folder with no files would leave largest at 0 and pass the margin check
        // below.
        EXPECT_GT(largest, 0u);
        // Keeps an eightfold margin: if the largest file were 1 MB, the limit would have to be
        // more than 8 MB. A failure here means the data has grown close to its limit, before
        // loading itself starts to fail.
        EXPECT_LT(largest * 8, f.kind.maxBytes) << "the limit should stay well above the largest real file";
    }
    std::string error;
    sdl::PcmClip clip;
    EXPECT_TRUE(sdl::LoadClipFile((data / "sounds" / "music_menu.wav").string(), clip, error)) << error;
    sdl::FontAtlas atlas;
    EXPECT_TRUE(atlas.LoadFamilyFromFiles((data / "fonts" / "DejaVuSans.ttf").string(), "", error)) << error;
}

// The baked glyphs kept in a file: a second load takes them back unchanged; a damaged file, one
// cut short, or one made from another font is baked again (and rewritten), never believed.
TEST(FontAtlasCache, KeptGlyphsComeBackOnlyFromTheSameFontsAndAnIntactFile) {
    const fs::path fonts = fs::path(RINGFIRE_DATA_DIR) / "fonts";
    const fs::path dir = fs::temp_directory_path() / ("rf_atlas_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string cache = (dir / "f.atlas").string();
    const std::string regular = (fonts / "DejaVuSans.ttf").string(), bold = (fonts / "DejaVuSans-Bold.ttf").string();
    // Loads into a new atlas each time, so glyphs can carry over from one load to the next through
    // the cache file but not through memory. The cache path is set before the load, which is when
    // the file is looked up.
    auto load = [&](const std::string& r, const std::string& b, bool& fromCache) {
        auto atlas = std::make_unique<sdl::FontAtlas>();
        atlas->SetCacheFile(cache);
        std::string error;
        EXPECT_TRUE(atlas->LoadFamilyFromFiles(r, b, error)) << error;
        fromCache = atlas->fromCache();
        return atlas;
    };
    // Compares the pixels, then the metrics of printable ASCII (32 to 126) in faces 0 and 1, so
    // both atlases need a regular and a bold face.
    auto same = [](sdl::FontAtlas& a, sdl::FontAtlas& b) {
        if (a.pixels() != b.pixels()) return false;
        for (int face = 0; face < 2; ++face)
            for (uint32_t c = 32; c < 127; ++c) {
                const sdl::Glyph &x = a.Get(face, c), &y = b.Get(face, c);
                if (x.uv0 != y.uv0 || x.uv1 != y.uv1 || x.offset != y.offset || x.size != y.size ||
                    x.advance != y.advance || x.valid != y.valid)
                    return false;
            }
        return true;
    };
    // Starts true so that the first EXPECT_FALSE proves load set it.
    bool cached = true;
    auto baked = load(regular, bold, cached);
    EXPECT_FALSE(cached) << "nothing kept yet";
    ASSERT_TRUE(fs::exists(cache));
    auto again = load(regular, bold, cached);
    EXPECT_TRUE(cached);
    EXPECT_TRUE(same(*baked, *again));
    // a glyph not baked before is still baked on demand, after the kept ones
    EXPECT_TRUE(again->Get(0, 0xE9).valid);

    // Reads the whole cache, lets the given function damage the bytes, and writes them back. The
    // input is closed before the same file is truncated for writing.
    auto spoil = [&](const std::function<void(std::string&)>& how) {
        std::ifstream in(cache, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        in.close();
        how(bytes);
        std::ofstream(cache, std::ios::binary | std::ios::trunc) << bytes;
    };
    // A flipped bit, a cut and an emptied file. For a 900-byte cache, the first changes byte 450
    // and keeps the length, so a length check alone would miss it; the second leaves 300 bytes.
    const std::function<void(std::string&)> faults[] = {
        [](std::string& b) { b[b.size() / 2] ^= 0x40; },
        [](std::string& b) { b.resize(b.size() / 3); },
        [](std::string& b) { b.clear(); },
    };
    for (const auto& fault : faults) {
        spoil(fault);
        auto rebaked = load(regular, bold, cached);
        EXPECT_FALSE(cached);
        EXPECT_TRUE(same(*baked, *rebaked));
        // This second load proves the bake replaced the damaged file, and it means the next fault
        // starts from an intact cache.
        load(regular, bold, cached);
        EXPECT_TRUE(cached) << "written again after the bake";
    }
    // The cache is intact at this point, so the refusal can come just from the changed set of
    // fonts.
    auto other = load(regular, "", cached); // one face only: another key
    EXPECT_FALSE(cached);
    EXPECT_EQ(other->faceCount(), 1);
    std::error_code ec;
    fs::remove_all(dir, ec);
}

} // namespace
} // namespace rf

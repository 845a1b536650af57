// The selection screen drawn with the built skin pack and font, kept for a look:
// /tmp/select.png (a medium whose record names ALDER: the skin's picture, the record hint alone),
// /tmp/select-picture.png (a submodel with a decoded picture of its own) and
// /tmp/select-nomedium.png (the current choice selected again, no medium present).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "CarSelectFixture.h"
#include "images/PngWriter.h"
#include "screens/CommonSkin.h"
#include "screens/select/VehicleSelectScreen.h"
#include "tests/support/BuiltSkin.h"
#include "tests/support/ScreenPixels.h"
#include "uikit/draw/XDC.h"
#include "uikit/views/UiViewInput.h"
#include "workflow/SubmodelPicture.h"

using testsupport::CountNear;

namespace {

using screens::DLG_CAR_SELECT;

class CarSelectRenderTest : public selecttest::CarSelectTest {
  protected:
    void SetUp() override {
        CarSelectTest::SetUp();
        // More models than rows, so that the list shows its scroll arrows.
        auto rows = selecttest::SampleCatalogue();
        rows.push_back(selecttest::Model("JQ", "버스", {selecttest::Submodel("JQ1", "JQ 시내버스")}));
        rows.push_back(selecttest::Model("JX", "트랙터", {selecttest::Submodel("JX1", "JX 6x4")}));
        rows[2].submodels[0].image = MakePicture();
        workflow::Catalogue().Assign(std::move(rows));
    }
    void TearDown() override {
        UI_CloseAll();
        UI_CollectDestroyed();
        workflow::Catalogue().Clear(); // the pictures go before the pack
        CarSelectTest::TearDown();
    }

    // A 200 × 120 picture written as PNG and decoded as a server's picture would be.
    XIMG MakePicture() {
        std::vector<uint8_t> rgb(200 * 120 * 3);
        for (int y = 0; y < 120; ++y) {
            for (int x = 0; x < 200; ++x) {
                uint8_t* p = &rgb[(y * 200 + x) * 3];
                const bool body = y > 30 && y < 100 && x > 20 && x < 180;
                p[0] = body ? 230 : 40;
                p[1] = body ? 120 : static_cast<uint8_t>(60 + y);
                p[2] = body ? 30 : 160;
            }
        }
        const std::string path = (Tmp() / "picture.png").string();
        EXPECT_TRUE(WritePngFile(path, rgb.data(), 200, 120, 200 * 3, PngPixels::kRgb));
        std::ifstream in(path, std::ios::binary);
        std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        XIMG image;
        EXPECT_TRUE(workflow::DecodePicture(data, image));
        return image;
    }

    void Save(const char* path) {
        UI_Paint();
        ASSERT_TRUE(WritePngFile(path, Screen_Pixels(), Screen_Width(), Screen_Height(), Screen_Stride(),
                                 PngPixels::kBgr));
    }

    testsupport::BuiltSkin m_skin;
};

TEST_F(CarSelectRenderTest, WithAMediumNamingAModel) {
    CardWithRecord("ALDER.1.2.3.4.STD");
    SetMedium("ALDER", "1.2.3.4");
    screens::OpenVehicleSelect(true);
    auto* screen = dynamic_cast<DLG_CAR_SELECT*>(UI_GetCurrent());
    ASSERT_NE(screen, nullptr);
    Save("/tmp/select.png");
    if (!m_skin.skinned || !m_skin.font)
        GTEST_SKIP() << "skin pack or font not built";
    EXPECT_GT(CountNear({64, 382, 360, 400}, 0x0000FF), 20);  // "* 보유하신 차량이 맞습니까?"
    EXPECT_GT(CountNear({388, 440, 900, 460}, 0x793429), 40); // the record hint alone …
    EXPECT_EQ(CountNear({388, 462, 900, 481}, 0x793429), 0);  // … without a second line
}

TEST_F(CarSelectRenderTest, WithASubmodelPicture) {
    CardWithRecord("BIRCH.1.2.3.4.B1");
    SetMedium("BIRCH", "1.2.3.4");
    screens::OpenVehicleSelect(true);
    Save("/tmp/select-picture.png");
    EXPECT_GT(CountNear({64, 220, 264, 340}, 0xE6781E), 5000); // the picture's orange body
}

TEST_F(CarSelectRenderTest, WithoutAMedium) {
    const auto rows = workflow::Catalogue().Rows();
    workflow::SetSelection(workflow::SelectionFromRows(rows[5], rows[5].submodels[0]));
    screens::OpenVehicleSelect(false);
    auto* screen = dynamic_cast<DLG_CAR_SELECT*>(UI_GetCurrent());
    ASSERT_NE(screen, nullptr);
    screen->OnTick();
    Save("/tmp/select-nomedium.png");
    if (!m_skin.skinned || !m_skin.font)
        GTEST_SKIP() << "skin pack or font not built";
    EXPECT_GT(CountNear({64, 382, 360, 400}, 0x0000FF), 20); // "* 이동식 저장매체가 인식되지 않습니다."
    EXPECT_GT(CountNear({388, 441, 900, 461}, 0x793429), 40);
    EXPECT_GT(CountNear({388, 461, 900, 481}, 0x793429), 40);
}

} // namespace

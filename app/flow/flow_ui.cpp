/*
 * Formats a downloaded size and its total from kilobytes as megabytes with two decimals, so 1536
 * gives "1.50MB".
 */
#include "app/flow/flow_ui.h"

#include <algorithm>

namespace Taleweave::App {

std::string DataSizeText(int32_t sizeKb, int32_t totalKb) {
    // Hundredths of a megabyte: kb * 100 / 1024 = kb * 25 / 256, the half going to the even.
    auto hundredths = [](int32_t kb) {
        const int64_t n = static_cast<int64_t>(std::max(kb, 0)) * 25;
        int64_t q = n / 256;
        const int64_t r = n % 256;
        // Ties go to the even neighbour: 128 kb is 12.5 hundredths and gives 0.12MB, 384 kb is
        // 37.5 and gives 0.38MB.
        if (r > 128 || (r == 128 && q % 2 == 1)) ++q;
        return q;
    };
    auto text = [](int64_t h) {
        std::string fraction = std::to_string(h % 100);
        if (fraction.size() < 2) fraction.insert(0, "0");
        return std::to_string(h / 100) + "." + fraction + "MB";
    };
    return text(hundredths(sizeKb)) + " / " + text(hundredths(totalKb));
}

}  // namespace Taleweave::App

// The bus storm (TarnEnabler/model/tests/busmanager/BusManagerStorm.h) on seeds 1 to 1000. A failing seed N is
// reproduced by the same seed here, or added to the test's list once its fault is mended.
#include "BusManagerStorm.h"

namespace tarn_test::storm {
namespace {

INSTANTIATE_TEST_SUITE_P(ManySeeds, BusManagerStress, ::testing::Range(1u, 1001u),
                         ::testing::PrintToStringParamName());

}  // namespace
}  // namespace tarn_test::storm

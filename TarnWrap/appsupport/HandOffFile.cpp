/*
 * Builds the hand-off path from HOME anew on each call, treating an empty HOME like an unset one.
 */
#include "HandOffFile.h"

#include <cstdlib>

namespace {

constexpr char kHandOffFolder[] = "/Tarn/";
constexpr char kHandOffName[] = "cmsave.tnc";

}  // namespace

QString handOffPath() {
    const char* home = std::getenv("HOME");
    if (home == nullptr || *home == '\0') return QString();
    return QString::fromLocal8Bit(home) + kHandOffFolder + kHandOffName;
}

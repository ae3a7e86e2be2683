#include "ErrorTexts.h"

#include "ETarnException.h"

namespace VelmorTarn {

std::string translateException(std::exception& e) {
    if (const auto* failure = dynamic_cast<const ETarnException*>(&e)) return failure->getDescription();
    return std::string("Unknown error (") + e.what() + ").";
}

}  // namespace VelmorTarn

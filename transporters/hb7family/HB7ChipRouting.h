// Where a stream id of the transporter lies: the chip model that carries it and the chip's own stream number.
// Transmit 0 is the HB7's, transmit k the LQ6 chip k - 1's stream 0; receive ids below the HB7's receive count
// are the HB7's, the others the LQ6 chips' in blocks of 32.
#pragma once

#include "CHB7.h"
#include "CHB7Transporter.h"
#include "CLQ6.h"
#include "HB7Status.h"

namespace hb7 {

// Calls op(chip model, local id) and returns its status; -50 beyond the device, -18 while no model exists.
template <class Op>
OSStatus RouteToChip(const CHB7Transporter& transporter, bool input, UInt32 id, Op&& op) {
    if (input) {
        if (id >= transporter.GetNumInputStreams()) return kParamError;
        if (id < transporter.GetNumHB7InputStreams()) {
            CHB7* hb7 = transporter.GetHB7();
            return hb7 != nullptr ? op(*hb7, id) : kBadState;
        }
        UInt32 chip = 0, sub = 0;
        transporter.RxIsochIDToLQ6Index(id, &chip, &sub);
        CLQ6* lq6 = transporter.GetLQ6(chip);
        return lq6 != nullptr ? op(*lq6, sub) : kBadState;
    }
    if (id >= transporter.GetNumOutputStreams()) return kParamError;
    if (id == 0) {
        CHB7* hb7 = transporter.GetHB7();
        return hb7 != nullptr ? op(*hb7, UInt32{0}) : kBadState;
    }
    UInt32 chip = 0;
    transporter.TxIsochIDToLQ6Index(id, &chip, nullptr);
    CLQ6* lq6 = transporter.GetLQ6(chip);
    return lq6 != nullptr ? op(*lq6, UInt32{0}) : kBadState;
}

}  // namespace hb7

// The enabler's objects (bus managers, devices, plugs, the transporters' device models and their subjects) belong
// to the thread that made them, the enabler's thread, and are used by one thread at a time. A program may lend
// them to a worker thread for a while (the connection manager applies a preset on one): the worker holds an
// EnablerLoan while it uses them. Work that a transporter's own threads hand to the enabler's thread (through a
// post source of its run loop, TarnRunLoopPost.h) runs there under an EnablerTurn. A loan begins once the turn
// running at that moment has ended; a turn asked for while a loan is out is refused, and its `again` is posted to
// its source when the loan ends, so the enabler's thread never waits for a worker. A thread that holds the objects
// may take a loan or a turn again (a nested run of its loop).
#pragma once

#include <functional>

#include "CFRunLoop.h"

namespace VelmorTarn {

class EnablerLoan {
public:
    // Waits until no other thread holds the objects.
    EnablerLoan();
    // Posts the work that waited for the loan.
    ~EnablerLoan();
    EnablerLoan(const EnablerLoan&) = delete;
    EnablerLoan& operator=(const EnablerLoan&) = delete;
};

class EnablerTurn {
public:
    // Taken at once unless another thread holds the objects; refused, `again` is posted to `source` (a post
    // source) when they are given back.
    EnablerTurn(CFRunLoopSourceRef source, std::function<void()> again);
    ~EnablerTurn();
    EnablerTurn(const EnablerTurn&) = delete;
    EnablerTurn& operator=(const EnablerTurn&) = delete;

    bool taken() const { return m_taken; }

private:
    bool m_taken = false;
};

}  // namespace VelmorTarn

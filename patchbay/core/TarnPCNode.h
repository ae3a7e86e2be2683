// Marks the node list of the computer's own streaming driver.
#pragma once

class CTarnPCNode {
public:
    virtual ~CTarnPCNode() = default;
};

// Marks the device model's own views of the FireWire layer (its interface and its bus). It carries nothing.
#pragma once

class CTarn {};

// Without the tests there is no transporter for the simulator's test devices, so no network for the demo.
#include <cstdio>

int main() {
    std::fprintf(stderr, "tarn_demo: configure with TARN_BUILD_TESTS=ON to build the simulated studio's "
                         "transporters; nothing was run.\n");
    return 2;
}

// The demo runs the system's main job on the built-in simulated network, as far as the system goes today.
#include <cstdio>

int main() {
    std::printf("Tarn demo: the enabler cannot yet build a bus manager; the platform layers are built and tested.\n");
    return 0;
}

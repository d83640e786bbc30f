#include <cstdio>

int main() {
    std::puts("usage: quillet-cli [--merge] [--merge-name NAME] [--output FILE] PATH...");
    return 2;
}

#include <cstdio>

int main() {
    std::fputs("usage: orvantic-installer [--headless-config FILE [--payload DIR]] [--screenshots DIR [--lang tr|en]]\n",
               stderr);
    return 2;
}

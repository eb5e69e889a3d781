// Runs every resources benchmark with repetitions (medians reported), then prints the figures
// once recorded for the reference MaxRects packer, marked as such: they were not measured here.
#include <cstdio>

#include "bench/support/MedianMain.h"

int main(int argc, char** argv) {
    int status = bv::bench::RunWithMedians(argc, argv);
    std::printf("\nRecorded earlier for the reference MaxRects packer on this machine, NOT measured in this run:\n"
                "  10,000 inserts into 2048 x 2048: about 129 ms (78,000 inserts/s); ResetSize replay: about 87 ms.\n"
                "Compare BM_MaxRectsInsert and BM_MaxRectsResetSizeReplay above with them only as a rough guide.\n");
    return status;
}

// The start-up tests' program. Started again with --hold-scratch FOLDER, it is the other copy that
// holds a working folder's scratch database (Hold_Scratch, in startup_test.cpp).
#include <gtest/gtest.h>

#include <string_view>

int Hold_Scratch(const char* folder);

int main(int argc, char** argv) {
    if (argc == 3 && std::string_view(argv[1]) == "--hold-scratch") return Hold_Scratch(argv[2]);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

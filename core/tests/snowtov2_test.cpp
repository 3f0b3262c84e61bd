#include <gtest/gtest.h>
#include "snowtov2.hpp"
TEST(Smoke, Runs) {}

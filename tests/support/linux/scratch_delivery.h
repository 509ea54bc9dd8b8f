#pragma once

#include "tests/support/delivery.h"
#include "tests/support/linux/scratch_home.h"

#include <gtest/gtest.h>

// What the Linux delivery tests stand on: a home of their own, and the document they
// deliver, Приказ.doc (Button28).
template <typename Test = ::testing::Test> class ScratchDelivery : public Test {
protected:
    ScratchHome home;
    const TDocumentEntry& order = Entry("Button28");
};

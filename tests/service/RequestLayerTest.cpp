// The request layer's own rules: the address encoding, the answer decoding.
#include "service/HttpServiceRequest.h"
#include "service/UrlEncode.h"

#include <gtest/gtest.h>

namespace {

// The percent sign is encoded too, so text that is already encoded would be encoded twice: "%20"
// becomes "%2520". The input with a zero byte is built with its length, as a plain literal would
// stop at that byte.
TEST(UrlEncode, KeepsTheSafeSetAndEncodesEveryOtherByte) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {.in = "http://host:8080/update/v1/model/list", .out = "http://host:8080/update/v1/model/list"},
        {.in = "a b", .out = "a%20b"},
        {.in = "?=&%#+", .out = "%3F%3D%26%25%23%2B"},
        {.in = "AZaz09-._/:", .out = "AZaz09-._/:"},
        {.in = "한", .out = "%ED%95%9C"},
        {.in = std::string("\x00\x7f\xff", 3), .out = "%00%7F%FF"},
        {.in = "~!", .out = "%7E%21"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(service::UrlEncode(c.in), c.out) << c.in;
}

TEST(UrlEncode, NarrowTextIsUtf8OnThisPlatform) {
    EXPECT_EQ(service::ToUtf8("알더 2024"), "알더 2024");
}

// Every CR and LF is removed and nothing is put in its place, so words on neighbouring lines run
// together.
TEST(DecodeServiceAnswer, JoinsLinesAndDropsCarriageReturns) {
    EXPECT_EQ(service::DecodeServiceAnswer("Content-Type: application/json\r\n", "one\r\ntwo\r\nthree\r\n"),
              "onetwothree");
    EXPECT_EQ(service::DecodeServiceAnswer("", "a\rb\n\nc"), "abc");
}

TEST(DecodeServiceAnswer, Utf8CharsetIsFoundInAnyCase) {
    const std::string korean = "{\"name\":\"알더\"}";
    EXPECT_EQ(service::DecodeServiceAnswer("Content-Type: application/json; charset=UTF-8\r\n", korean),
              korean);
    // Invalid UTF-8 never passes through as it is.
    std::string decoded = service::DecodeServiceAnswer("content-type: text/plain; charset=utf-8\r\n", "a\xff"
                                                                                                      "b");
    // The two ends must survive around the invalid byte; what takes its place between them is left
    // open.
    EXPECT_EQ(decoded.front(), 'a');
    EXPECT_EQ(decoded.back(), 'b');
    EXPECT_EQ(decoded.find('\xff'), std::string::npos);
}

// The verb code is the index into this table, so the order is part of the contract: 0 is POST, 1
// is GET.
TEST(HttpVerbText, CodesOfTheTable) {
    const char* expected[] = {"POST", "GET", "HEAD", "PUT", "LINK", "DELETE", "UNLINK"};
    for (int i = 0; i < 7; ++i)
        EXPECT_STREQ(service::HttpVerbText(i), expected[i]);
}

} // namespace

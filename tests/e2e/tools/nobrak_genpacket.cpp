// The benchmarks' packet generator, built with the tests for the e2e tests of large packets:
//   nobrak_genpacket <out.td> <messages> <areas> <seed> [--crlf]
#include "../../../bench/gen_packet.cpp"

// Operations of a packet made directly, as the writing commands record them: the records and
// their message text files in MSGS.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "packet/operations.h"

inline Operation Request(const char* kind, const char* area) {
  Operation op;
  op.kind = kind;
  op.area = area;
  return op;
}

// A Post operation of text number n; reply 0 makes it a new message.
inline Operation Post(int n, const char* area, uint16_t reply, const char* subject,
                      const char* receiver) {
  Operation op = Request("", area);
  SetPostKind(&op, n);
  op.replyNumber = reply;
  op.subject = subject;
  op.receiver = receiver;
  return op;
}

// The same record with ";" before its kind.
inline Operation Deleted(Operation op) {
  MarkDeleted(&op);
  return op;
}

// Writes the operations file of the packet (MSGS is made when missing).
inline void WriteOperations(const char* packet, const std::vector<Operation>& ops) {
  ::mkdir(kMessageDir, 0755);
  std::remove(OperationsFilePath(packet).c_str());
  for (const Operation& op : ops) ASSERT_TRUE(AppendOperationRecord(packet, op));
}

// Writes message text file n of the packet with the bytes as they are.
inline void WriteMessageText(const char* packet, int n, const std::string& bytes) {
  ::mkdir(kMessageDir, 0755);
  std::ofstream f(MessageTextPath(packet, n), std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The operations file as it should be, record by record.
inline std::string OperationRecords(const std::vector<Operation>& ops) {
  std::string out;
  for (const Operation& op : ops) {
    uint8_t rec[kOperationSize];
    EncodeOperation(op, rec);
    out.append(reinterpret_cast<const char*>(rec), sizeof rec);
  }
  return out;
}

// The bytes of a file, empty when it cannot be read.
inline std::string FileBytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

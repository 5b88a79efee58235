command:newfiles
Lines: 2
FILE1.ZIP  12k  A file
FILE2.ZIP
COMMAND: Bulletin
Number: 4
Subject: x
Lines: 1
News
Command: Weather
Lines: 2
Command: Message
Area: Q
Command: Message
Area: A
Area: B
Lines: abc

Command: Message
From: bob tester
Lines: 3
only

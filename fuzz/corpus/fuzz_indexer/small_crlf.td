Command: Info
System: Test BBS
Area: General
Status: Must Netmail
Access: Member, Read, Write
Area: Other
Status: NoReply
Lines: 0
Command: Message
Area: General
Number: 7
Reply: 3
Next: 9
NReply: 11
Subject: Re: hello
Date: 19950705140312
From: Ann Smith
To: Bob Tester
Status: Private
Lines: 2
line one
	line two
Command: Message
Area: General
Number: 3
Lines: 0

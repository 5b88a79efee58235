Command: Info
System: Northern Lights BBS
Area: NOBRAK.SUPPORT
Status: Must
Access: Member Read Write
Area: LOCAL.CHAT
Access: Member Read Write
Area: OS2.PROGRAMMING
Status: Resume
Access: Member Read Write
Area: NETMAIL
Status: Netmail Private
Access: Member Read Write
Area: OS2.DRIVERS
Access: Read
Area: FILE.ANNOUNCE
Status: Fileinfo NoReply
Access: Member Read
Lines: 0
Command: Message
Area: NOBRAK.SUPPORT
Number: 1
Next: 2
From: Pekka Niemi
To: All
Subject: Welcome to the offline reader
Date: 19950628091500
Lines: 49
Hello everybody,

this packet shows what the reader can do. Page through it with the keys
below; every message here was written for the demonstration.

Moving around
-------------
    Enter            next page, or the next message at the end
    Space            next page
    Left             previous message
    Right            next message
    Up/Down          one line
    Home/End         start or end of the text
    Ctrl-Left/Right  previous or next area

Following a discussion
----------------------
    < and >          the message this one answers, and a reply to it
    =                the next reply to the same message
    N                the next message from or to you
    T                the discussion around the message as a tree

Bookmarks
---------
    Alt-1..9         set or clear a bookmark
    1..9             jump to a bookmark
    0                clear a bookmark from a list

Bookmarks are kept with the packet, so they are still there when you
open the packet again after Q.

The screen
----------
Alt-R switches between the 25-row and the 50-row layout, Alt-T turns
the 7-bit Scandinavian translation on and off (try it on the message
from Timo in OS2.PROGRAMMING), and F1 shows the list of all keys.

Quoted lines are shown in their own colour:

 AK> Is there a way to read the packet without being on line?
 AK> The phone bill is getting long.

Yes, Anna: that is what this reader is for.

Greetings from the sysop,
Pekka

--- Tavro Mail 2.1
 * Origin: Northern Lights BBS, Oulu (2:222/101)
Command: Message
Area: NOBRAK.SUPPORT
Number: 2
Reply: 1
From: Anna Korhonen
To: Pekka Niemi
Subject: Re: Welcome to the offline reader
Date: 19950628120200
Lines: 11
Hi Pekka!

 PN> this packet shows what the reader can do.

Thanks, it works nicely here. One question: where does the reader keep
my bookmarks?

Anna

---
 * Origin: Anna's point (2:222/101.7)
Command: Message
Area: LOCAL.CHAT
Number: 101
Next: 102
From: Anna Korhonen
To: All
Subject: Kes„tapaaminen / summer meeting
Date: 19950629180000
Lines: 14
Hei kaikki!

Kes„tapaaminen pidet„„n taas Pyh„j„rven rannalla, lauantaina 15.7.
Ottakaa mukaan grillattavaa ja hyv„„ mielt„.

The summer meeting is at lake Pyh„j„rvi again, Saturday the 15th of July.
Our Swedish friends from bo are coming too: "H„lsningar fr†n bo!"

Ž™ „”† - if these look right, your screen is fine.

Anna

---
 * Origin: Anna's point (2:222/101.7)
Command: Message
Area: LOCAL.CHAT
Number: 102
Reply: 101
Next: 103
NReply: 104
From: Mikko Laine
To: Anna Korhonen
Subject: Re: Kes„tapaaminen / summer meeting
Date: 19950629201500
Status: Read
Lines: 9
Hi Anna,

¯ The summer meeting is at lake Pyh„j„rvi again, Saturday the 15th of July.

I will be there. Shall I bring the big tent?

Mikko

--- Nobrak/2 1.45
Command: Message
Area: LOCAL.CHAT
Number: 103
Reply: 102
From: Anna Korhonen
To: Mikko Laine
Subject: Re: Kes„tapaaminen / summer meeting
Date: 19950630081000
Lines: 10
Hi Mikko,

 ML> I will be there. Shall I bring the big tent?

Yes please! Last year it rained all afternoon.

Anna

---
 * Origin: Anna's point (2:222/101.7)
Command: Message
Area: LOCAL.CHAT
Number: 104
Reply: 101
From: Jussi M„kel„
To: Anna Korhonen
Subject: Re: Kes„tapaaminen / summer meeting
Date: 19950630093000
Lines: 8
 AK> Kes„tapaaminen pidet„„n taas Pyh„j„rven rannalla, lauantaina 15.7.

Tulen my”s, jos vain s„„ sallii. Tuon saunavihdat.

Jussi

---
 * Origin: M„kel„n m”kki (2:222/140)
Command: Message
Area: OS2.PROGRAMMING
Number: 55
From: Olli H„m„l„inen
To: All
Subject: Tab stops in text mode
Date: 19950701104500
Lines: 18
A quick table of the video modes I tested, with tabs between the columns:

Mode	Columns	Rows	Works
CO80	80	25	yes
CO80,50	80	50	yes
CO132	132	43	no

Tabs stop at every eighth column.

JK> Does the 50-row mode work in a window too?
JK> Mine only does it full screen.

It does here, in a window of 80 by 50.

Olli

--- Tavro Mail 2.1
 * Origin: Code Cellar BBS (2:222/150)
Command: Message
Area: OS2.PROGRAMMING
Number: 56
Reply: 55
From: Timo J|rvinen
To: Olli H{m{l{inen
Subject: Re: Tab stops in text mode
Date: 19950701130000
Lines: 12
Hei Olli,

minun p{{tteeni ei osaa {{kk|si{, joten kirjoitan n{in.
Paina Alt-T, niin n{et ne oikein: [ \ ] { | }

My terminal has no Scandinavian letters, so I write them in 7-bit form.
Press Alt-T and they show as they should.

Timo

---
 * Origin: Timon kellari (2:222/155)
Command: Message
Area: NETMAIL
Number: 3
From: Pekka Niemi
To: Mikko Laine
Subject: Your upload
Date: 19950701220000
Status: Private
Lines: 6
Hello Mikko,

thank you for the upload. The file is now in the OS/2 utilities area and
your download ratio has been raised.

Pekka, sysop of Northern Lights
Command: Bulletin
Number: 3
Lines: 9
                 Northern Lights BBS - opening hours

  Mon-Fri      18:00 - 08:00
  Sat-Sun      around the clock

  Line 1       V.34, 28800 bps
  Line 2       V.32bis, 14400 bps

  The system is down for maintenance on the first Sunday of every month.
Command: NewFiles
Lines: 3
OS2UTIL  ZIP    48213  28.06.95  Small utilities for OS/2 Warp
TAVRO21  ARJ   312877  30.06.95  Tavro Mail 2.1, the mailer of this system
MAPS95   LZH   120004  01.07.95  Maps for the summer meeting

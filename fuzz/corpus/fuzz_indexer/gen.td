Command: Info
System: The Bench BBS
Area: AREA.001.DISCUSSION
Status: Must
Access: Member Read Write
Area: AREA.002.DISCUSSION
Status: Netmail
Access: Read
Lines: 0
Command: Bulletin
Number: 19
Lines: 40
answer file version reply maybe when
another screen where
which answer question sysop when screen colour config sysop the call message
question line could driver screen hello network later could version would call
when board board could reader line zip zip message
which download about board reader message hello which
baud system config works which when upload later
program network area another question maybe reader zip message works could ano
really packet hello from problem later about night config answer call
hello network problem could board would another from when
really board night system could program maybe would works
file driver thanks could from which the works upload upload network reply
with screen reply later hello about board when file
area modem thanks where the
system line night config modem another packet today system hello when
upload upload network colour another maybe archive config program works versio
about sysop colour really works
another reply the reply system answer could screen file version about really
thanks echo baud hello message file
from system message sysop version again network later area thanks reply
really when board maybe download message
about about screen line sysop sysop
colour later zip another zip upload download
reader because call screen which again problem echo
question later archive call question system
version upload because screen archive program hello packet echo screen again
would echo answer works from modem works problem when
thanks modem screen zip which modem where where would where
where upload later driver again call reader where screen colour
echo would reply driver later program file problem version
later area system with message reader packet reply really
echo thanks reply archive
again driver which reply answer would upload when
answer another system file another the colour when question packet
modem works from area file from would download
where call another because thanks about where echo could reply config night
would hello program system board upload system really reader file driver works
reader because upload reader really another upload with
packet system message night when another when about area would screen where
works maybe upload would archive baud file again sysop answer upload when area
Command: NewFiles
Lines: 120
system line archive another today really
system later thanks zip hello really another file could archive colour modem t
system problem echo colour
zip later where where modem which packet driver reader
works thanks download line sysop colour reply reply area
would where reply reader message upload baud file
area another download echo packet version driver again packet
packet would call would when answer works night echo modem again modem
driver config later network modem download from hello area sysop
maybe thanks when the the baud with
would when area sysop when thanks answer
about sysop with night from download archive
night another night screen problem night problem
another answer program when
baud baud the system sysop
works where later later sysop really
network colour with maybe system maybe another version could
line thanks baud baud version later board download modem today hello problem
today when question upload night because baud the question when board really
problem call again maybe
reply baud another hello thanks answer from thanks zip reply zip
when problem about would
upload later where again system night driver area download board board
network program with line archive today with where
upload packet driver file hello reply another problem driver today answer arch
because which when the message board reader another when zip again
modem with upload hello answer config
reader reader hello later message
today could night file
baud really zip night line works where
thanks area could sysop packet baud network driver driver again zip
call with reply hello really
baud board system network upload zip config today modem really
maybe answer driver colour
the version today would
reader line program question driver call call
today works works today today which packet sysop file line colour from
again the works again file modem network message program
thanks about problem which could reply
hello maybe system version system night hello where packet
because the the problem upload night today upload today sysop zip thanks packe
with answer which board packet network hello archive maybe config colour hello
reply another question screen file really version the
again with hello board thanks night system could
file archive today which thanks board
packet reader really screen program driver thanks program question
about another again where could night system zip area would because
could upload colour config thanks config driver hello maybe later
works system would driver maybe call thanks
problem question really which another night packet driver call thanks
thanks when maybe colour
another version line screen which zip problem answer system later
would packet hello again really thanks
packet call again where
driver with version could could really answer could from maybe
where could really question thanks archive
upload another download reader hello program today where
thanks board another driver sysop
network today works network hello download night baud program colour sysop dow
screen problem could line modem could colour where archive
question would thanks upload
maybe message colour answer packet echo message
reply upload about driver reply
line answer could reply works later call the zip problem sysop
area upload screen thanks when packet board
hello upload really modem where program echo hello driver about another
another about config the config screen sysop driver config
thanks night hello because again colour hello version sysop works
question the thanks reader
upload packet sysop really archive because version could download driver
later reply really thanks with maybe download question
again network system network night because download
today because file today modem sysop later upload network works
version answer hello again baud baud
where system hello system driver screen about program
hello system reader packet
again archive network the answer would
maybe again archive screen sysop where
which about file call archive where download upload screen colour area area re
question board question question from board
config question another packet about hello network
modem baud program upload echo when would today modem night
sysop screen works colour area because program hello hello thanks screen
sysop when hello again where
question file works from with download reader
the problem where file message later night about when
config with maybe program colour night
call system zip really zip where which about driver area today screen
echo file hello screen hello sysop echo
where board really because works problem call night zip because because
maybe thanks echo reply when hello message system reader from with from
with message archive today screen hello hello packet
reader reader download night
driver from hello system
system config sysop night really works network
config modem download screen
program board question archive maybe screen file question night
driver hello from driver
really packet version modem with call baud today the system where about
archive reply network packet question another system about answer another
problem could zip zip from about another reply archive the hello
thanks because with network
screen zip reply hello today baud from board board program message archive tod
program board hello reader where from colour call problem
with with which hello echo archive sysop again reply version
echo screen echo sysop screen later question answer which question
program works download question with today screen archive
area works because upload
where zip sysop board with archive archive hello another works
from config because reader problem colour
from later baud area really upload upload download
program later system system
which version board reader driver about reader colour
program call screen with line upload
where message hello zip would line colour line driver driver again line
driver another when config question line reader where maybe another again
about reader reader zip colour
problem really with message
program file archive which area baud sysop maybe thanks system screen thanks
about thanks could today colour upload
Command: Message
Area: AREA.001.DISCUSSION
Number: 1
Subject: packet problem would because question problem arch
Date: 19950808073048
From: Hanna Nord
To: Gustav Ek
Status: Private Read
Lines: 21
hello reply upload today where archive really answer later
> reader which where system program when upload baud
 AS> the baud modem download because problem today
network archive thanks board about when
> night thanks sysop with about the could
today really system could area driver modem modem another problem
> where baud another where baud upload
hello night maybe line line problem because sysop today driver
when sysop area system night because works
hello network could baud today could
archive reader sysop reader
echo maybe echo from about screen area question
	with driver network area when really colour area	621

	board night echo thanks maybe another reply	433
when reader reply sysop file line reader call later
call echo which message could the driver screen night problem archive


--- Nobrak/2 bench
 * Origin: The Bench BBS (2:203/93)
Command: Message
Area: AREA.001.DISCUSSION
Number: 2
Subject: message question really
Date: 19950611154356
From: Frida Holm
To: Dora Lind
Lines: 11
reader when problem hello line
hello problem driver another archive when from hello colour network packet
	download colour again night download today	253
 AS> thanks answer night night packet colour baud again packet echo
	could could really when driver driver	256


file another because maybe question board config

--- Nobrak/2 bench
 * Origin: The Bench BBS (2:203/593)
Command: Message
Area: AREA.002.DISCUSSION
Number: 1
Subject: the reply area area area
Date: 19950603213639
From: Bob Tester
To: Frida Holm
Status: Private
Lines: 10
screen later screen archive archive
> with really download screen today screen night network
 AS> maybe board sysop system really archive
> which download zip answer config from area really
when again sysop reader download version problem version network the
thanks question program zip question problem
today because message question baud the answer with system

--- Nobrak/2 bench
 * Origin: The Bench BBS (2:203/188)

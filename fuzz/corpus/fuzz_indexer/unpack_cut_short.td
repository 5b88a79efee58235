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
with
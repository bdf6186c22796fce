<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es">
<context>
    <name>AboutDialog</name>
    <message>
        <source>About Chompo</source>
        <translation>Acerca de Chompo</translation>
    </message>
    <message>
        <source>&lt;h3&gt;Multiplayer Chompo %1&lt;/h3&gt;</source>
        <translation>&lt;h3&gt;Chompo multijugador %1&lt;/h3&gt;</translation>
    </message>
    <message>
        <source>A maze-chase game for one, three or four players over the network. Eat the points, and the figure your colour may eat, before the one that may eat you catches you.</source>
        <translation>Un juego de persecución en un laberinto para uno, tres o cuatro jugadores en red. Cómete los puntos, y la figura que tu color puede comerse, antes de que te atrape la que puede comerte a ti.</translation>
    </message>
    <message>
        <source>Chompo is free software: you may share and change it under the terms of the GNU General Public License, version 3 or (at your choice) any later version. It comes with no warranty.</source>
        <translation>Chompo es software libre: puedes compartirlo y modificarlo según los términos de la Licencia Pública General de GNU, versión 3 o (a tu elección) cualquier versión posterior. Se ofrece sin ninguna garantía.</translation>
    </message>
    <message>
        <source>Developed using Qt %2 (%3 bit)&lt;br/&gt;</source>
        <translation>Desarrollado con Qt %2 (%3 bits)&lt;br/&gt;</translation>
    </message>
</context>
<context>
    <name>Client</name>
    <message>
        <source>%1 - Watching</source>
        <translation>%1 - Espectador</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Archivo</translation>
    </message>
    <message>
        <source>Toggle Sound</source>
        <translation>Activar o desactivar el sonido</translation>
    </message>
    <message>
        <source>&amp;Sound</source>
        <translation>&amp;Sonido</translation>
    </message>
    <message>
        <source>&amp;Ambient Sound</source>
        <translation>Sonido &amp;ambiente</translation>
    </message>
    <message>
        <source>Toggle Ambient Sound</source>
        <translation>Activar o desactivar el sonido ambiente</translation>
    </message>
    <message>
        <source>&amp;New Game…</source>
        <translation>&amp;Nueva partida…</translation>
    </message>
    <message>
        <source>C&amp;onnect</source>
        <translation>&amp;Conectar</translation>
    </message>
    <message>
        <source>Di&amp;sconnect</source>
        <translation>&amp;Desconectar</translation>
    </message>
    <message>
        <source>Open Recording…</source>
        <translation>Abrir grabación…</translation>
    </message>
    <message>
        <source>Player &amp;Name…</source>
        <translation>Nombre del &amp;jugador…</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>Sa&amp;lir</translation>
    </message>
    <message>
        <source>&amp;View</source>
        <translation>&amp;Ver</translation>
    </message>
    <message>
        <source>&amp;Full Screen</source>
        <translation>&amp;Pantalla completa</translation>
    </message>
    <message>
        <source>&amp;Replay</source>
        <translation>&amp;Repetición</translation>
    </message>
    <message>
        <source>Ab&amp;out</source>
        <translation>Acerca &amp;de</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Player Name</source>
        <translation>Nombre del jugador</translation>
    </message>
    <message>
        <source>The name the other players see:</source>
        <translation>El nombre que ven los demás jugadores:</translation>
    </message>
    <message>
        <source>Open Recording</source>
        <translation>Abrir grabación</translation>
    </message>
    <message>
        <source>Chompo recordings (*.chompo);;All files (*)</source>
        <translation>Grabaciones de Chompo (*.chompo);;Todos los archivos (*)</translation>
    </message>
    <message>
        <source>Cannot play the recording.
%1</source>
        <translation>No se puede reproducir la grabación.
%1</translation>
    </message>
    <message>
        <source>round %1 of %2, ×%3</source>
        <translation>ronda %1 de %2, ×%3</translation>
    </message>
    <message>
        <source>%1, over</source>
        <translation>%1, terminada</translation>
    </message>
    <message>
        <source>%1, paused</source>
        <translation>%1, en pausa</translation>
    </message>
    <message>
        <source>%1 - Replay of %2: %3</source>
        <translation>%1 - Repetición de %2: %3</translation>
    </message>
    <message>
        <source>Leave Full Screen</source>
        <translation>Salir de pantalla completa</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>Ay&amp;uda</translation>
    </message>
    <message>
        <source>How to &amp;Play</source>
        <translation>&amp;Cómo se juega</translation>
    </message>
    <message>
        <source>Sound is on</source>
        <translation>Sonido activado</translation>
    </message>
    <message>
        <source>Sound is off</source>
        <translation>Sonido desactivado</translation>
    </message>
    <message>
        <source>Your name</source>
        <translation>Tu nombre</translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>address:port</source>
        <translation>dirección:puerto</translation>
    </message>
    <message>
        <source>file</source>
        <translation>archivo</translation>
    </message>
    <message>
        <source>Show the game in the language &lt;code&gt; (de, en, es, fr) instead of the system&apos;s.</source>
        <translation>Mostrar el juego en el idioma &lt;código&gt; (de, en, es, fr) en lugar del idioma del sistema.</translation>
    </message>
    <message>
        <source>code</source>
        <translation>código</translation>
    </message>
    <message>
        <source>Displays this help.</source>
        <translation>Muestra esta ayuda.</translation>
    </message>
    <message>
        <source>A recorded game to play, as with --replay.</source>
        <translation>Una partida grabada para reproducir, como con --replay.</translation>
    </message>
    <message>
        <source>[file]</source>
        <translation>[archivo]</translation>
    </message>
    <message>
        <source>Open the connect dialog, offering &lt;address:port&gt;.</source>
        <translation>Abrir el diálogo de conexión, ofreciendo &lt;dirección:puerto&gt;.</translation>
    </message>
    <message>
        <source>Play the recorded game &lt;file&gt;.</source>
        <translation>Reproducir la partida grabada &lt;archivo&gt;.</translation>
    </message>
</context>
<context>
    <name>ConnectDialog</name>
    <message>
        <source>endless</source>
        <translation>sin fin</translation>
    </message>
    <message>
        <source>%1 rounds</source>
        <translation>%1 rondas</translation>
    </message>
    <message>
        <source>%1 of %2</source>
        <translation>%1 de %2</translation>
    </message>
    <message>
        <source>Running</source>
        <translation>En curso</translation>
    </message>
    <message>
        <source>Full</source>
        <translation>Llena</translation>
    </message>
    <message>
        <source>Waiting</source>
        <translation>En espera</translation>
    </message>
    <message>
        <source>Connect</source>
        <translation>Conectar</translation>
    </message>
    <message>
        <source>Server address:</source>
        <translation>Dirección del servidor:</translation>
    </message>
    <message>
        <source>Server</source>
        <translation>Servidor</translation>
    </message>
    <message>
        <source>Players</source>
        <translation>Jugadores</translation>
    </message>
    <message>
        <source>Round</source>
        <translation>Ronda</translation>
    </message>
    <message>
        <source>State</source>
        <translation>Estado</translation>
    </message>
    <message>
        <source>Your name:</source>
        <translation>Tu nombre:</translation>
    </message>
    <message>
        <source>%1 of %2, %3 bots</source>
        <translation>%1 de %2, %3 bots</translation>
    </message>
    <message>
        <source>Server address</source>
        <translation>Dirección del servidor</translation>
    </message>
    <message>
        <source>The address and port of the game, for example 192.168.1.20:7321</source>
        <translation>La dirección y el puerto de la partida, por ejemplo 192.168.1.20:7321</translation>
    </message>
    <message>
        <source>Games on your network</source>
        <translation>Partidas en tu red</translation>
    </message>
    <message>
        <source>Choose a game to join it; greyed games have no seat left.</source>
        <translation>Elige una partida para unirte; las partidas en gris no tienen plazas libres.</translation>
    </message>
    <message>
        <source>Your network</source>
        <translation>Tu red</translation>
    </message>
    <message>
        <source>Internet</source>
        <translation>Internet</translation>
    </message>
    <message>
        <source>Rejoin your seat</source>
        <translation>Recuperar tu plaza</translation>
    </message>
    <message>
        <source>Takes back the seat that %1 keeps for you.</source>
        <translation>Recupera la plaza que %1 te guarda.</translation>
    </message>
</context>
<context>
    <name>FoodChainBar</name>
    <message>
        <source>Food chain:</source>
        <translation>Cadena alimentaria:</translation>
    </message>
    <message>
        <source>%1 You → eat %2 · run from %3</source>
        <translation>%1 Tú → come a %2 · huye de %3</translation>
    </message>
    <message>
        <source>%1 You → eat %2</source>
        <translation>%1 Tú → come a %2</translation>
    </message>
    <message>
        <source>%1 You → run from %2</source>
        <translation>%1 Tú → huye de %2</translation>
    </message>
    <message>
        <source>%1 You → eat the points, beware of coloured blocks</source>
        <translation>%1 Tú → come los puntos, cuidado con los bloques de colores</translation>
    </message>
    <message>
        <source>%1 → eats %2 · runs from %3</source>
        <translation>%1 → come a %2 · huye de %3</translation>
    </message>
    <message>
        <source>%1 → eats %2</source>
        <translation>%1 → come a %2</translation>
    </message>
    <message>
        <source>%1 → runs from %2</source>
        <translation>%1 → huye de %2</translation>
    </message>
    <message>
        <source>%1 → eats the points, beware of coloured blocks</source>
        <translation>%1 → come los puntos, cuidado con los bloques de color</translation>
    </message>
</context>
<context>
    <name>GameEnding</name>
    <message>
        <source>The server was shut down</source>
        <translation>El servidor se ha cerrado</translation>
    </message>
    <message>
        <source>Connection to the server was lost</source>
        <translation>Se ha perdido la conexión con el servidor</translation>
    </message>
</context>
<context>
    <name>GameSession</name>
    <message>
        <source>The game has no seat and no place to watch left.</source>
        <translation>La partida no tiene sitio libre, ni para jugar ni para mirar.</translation>
    </message>
</context>
<context>
    <name>HowToPlayDialog</name>
    <message>
        <source>How to Play</source>
        <translation>Cómo se juega</translation>
    </message>
    <message>
        <source>&lt;h2&gt;How to Play&lt;/h2&gt;&lt;p&gt;Every player steers a figure through the maze. Each colour also has its shape, on its figure and on its blocks: red a disc, blue a triangle, green a square, yellow a star.&lt;/p&gt;</source>
        <translation>&lt;h2&gt;Cómo se juega&lt;/h2&gt;&lt;p&gt;Cada jugador guía una figura por el laberinto. Cada color tiene además su forma, en su figura y en sus bloques: el rojo un círculo, el azul un triángulo, el verde un cuadrado y el amarillo una estrella.&lt;/p&gt;</translation>
    </message>
    <message>
        <source>&lt;h3&gt;The food chain&lt;/h3&gt;&lt;p&gt;%1&lt;/p&gt;&lt;p&gt;At the start of every round the figures are put in a new order, shown over the maze: each figure may eat the one after it, and the last one eats the first. So you hunt one figure and another one hunts you. Eat your prey and its points of the round are yours; the round ends there.&lt;/p&gt;</source>
        <translation>&lt;h3&gt;La cadena alimentaria&lt;/h3&gt;&lt;p&gt;%1&lt;/p&gt;&lt;p&gt;Al empezar cada ronda, las figuras se colocan en un nuevo orden, que se muestra sobre el laberinto: cada figura puede comerse a la que la sigue, y la última se come a la primera. Así que tú cazas a una figura y otra te caza a ti. Cómete a tu presa y sus puntos de la ronda serán tuyos; ahí termina la ronda.&lt;/p&gt;</translation>
    </message>
    <message>
        <source>&lt;h3&gt;Points and bonus points&lt;/h3&gt;&lt;p&gt;%1 &amp;nbsp; %2&lt;/p&gt;&lt;p&gt;A point is worth 10, a bonus point 100. Bonus points come up now and then during a round. When no point is left, the round ends and everybody keeps the points of the round.&lt;/p&gt;</source>
        <translation>&lt;h3&gt;Puntos y puntos extra&lt;/h3&gt;&lt;p&gt;%1 &amp;nbsp; %2&lt;/p&gt;&lt;p&gt;Un punto vale 10 y un punto extra, 100. Los puntos extra aparecen de vez en cuando durante una ronda. Cuando no queda ningún punto, la ronda termina y todos conservan sus puntos de la ronda.&lt;/p&gt;</translation>
    </message>
    <message>
        <source>&lt;h3&gt;Coloured blocks&lt;/h3&gt;&lt;p&gt;%1 &amp;nbsp; %2&lt;/p&gt;&lt;p&gt;Now and then a wall block takes a player&apos;s colour for a while. That player&apos;s figure may pass through it; any other figure that enters it dies, and its points of the round go to the block&apos;s colour. A figure that dies or is eaten loses the points of that round.&lt;/p&gt;</source>
        <translation>&lt;h3&gt;Bloques de colores&lt;/h3&gt;&lt;p&gt;%1 &amp;nbsp; %2&lt;/p&gt;&lt;p&gt;De vez en cuando, un bloque del muro toma durante un rato el color de un jugador. La figura de ese jugador puede atravesarlo; cualquier otra figura que entre en él muere, y sus puntos de la ronda pasan al color del bloque. Una figura que muere o a la que se comen pierde sus puntos de esa ronda.&lt;/p&gt;</translation>
    </message>
    <message>
        <source>&lt;h3&gt;Keys&lt;/h3&gt;&lt;table cellpadding=&quot;3&quot;&gt;&lt;tr&gt;&lt;td&gt;&lt;b&gt;Arrow keys&lt;/b&gt; or &lt;b&gt;W A S D&lt;/b&gt;&lt;/td&gt;&lt;td&gt;steer your figure&lt;/td&gt;&lt;/tr&gt;&lt;tr&gt;&lt;td&gt;&lt;b&gt;Ctrl+N&lt;/b&gt;&lt;/td&gt;&lt;td&gt;start a new game&lt;/td&gt;&lt;/tr&gt;&lt;tr&gt;&lt;td&gt;&lt;b&gt;F11&lt;/b&gt;&lt;/td&gt;&lt;td&gt;full screen; &lt;b&gt;Esc&lt;/b&gt; leaves it&lt;/td&gt;&lt;/tr&gt;&lt;tr&gt;&lt;td&gt;&lt;b&gt;F1&lt;/b&gt;&lt;/td&gt;&lt;td&gt;this page&lt;/td&gt;&lt;/tr&gt;&lt;tr&gt;&lt;td&gt;&lt;b&gt;Ctrl+Q&lt;/b&gt;&lt;/td&gt;&lt;td&gt;quit&lt;/td&gt;&lt;/tr&gt;&lt;/table&gt;</source>
        <translation>&lt;h3&gt;Teclas&lt;/h3&gt;&lt;table cellpadding=&quot;3&quot;&gt;&lt;tr&gt;&lt;td&gt;&lt;b&gt;Flechas&lt;/b&gt; o &lt;b&gt;W A S D&lt;/b&gt;&lt;/td&gt;&lt;td&gt;guiar tu figura&lt;/td&gt;&lt;/tr&gt;&lt;tr&gt;&lt;td&gt;&lt;b&gt;Ctrl+N&lt;/b&gt;&lt;/td&gt;&lt;td&gt;empezar una partida nueva&lt;/td&gt;&lt;/tr&gt;&lt;tr&gt;&lt;td&gt;&lt;b&gt;F11&lt;/b&gt;&lt;/td&gt;&lt;td&gt;pantalla completa; &lt;b&gt;Esc&lt;/b&gt; sale de ella&lt;/td&gt;&lt;/tr&gt;&lt;tr&gt;&lt;td&gt;&lt;b&gt;F1&lt;/b&gt;&lt;/td&gt;&lt;td&gt;esta página&lt;/td&gt;&lt;/tr&gt;&lt;tr&gt;&lt;td&gt;&lt;b&gt;Ctrl+Q&lt;/b&gt;&lt;/td&gt;&lt;td&gt;salir&lt;/td&gt;&lt;/tr&gt;&lt;/table&gt;</translation>
    </message>
    <message>
        <source>&lt;p&gt;Two players at one computer (New Game, &quot;Players on this computer: 2&quot;): the first steers with the arrow keys, the second with W A S D. Gamepads steer too, one per player.&lt;/p&gt;</source>
        <translation>&lt;p&gt;Dos jugadores en un ordenador (Nueva partida, &quot;Jugadores en este ordenador: 2&quot;): el primero dirige con las flechas, el segundo con W A S D. Los mandos también dirigen, uno por jugador.&lt;/p&gt;</translation>
    </message>
</context>
<context>
    <name>InternetGamesTab</name>
    <message>
        <source>endless</source>
        <translation>sin fin</translation>
    </message>
    <message>
        <source>%1 rounds</source>
        <translation>%1 rondas</translation>
    </message>
    <message>
        <source>%1 of %2</source>
        <translation>%1 de %2</translation>
    </message>
    <message>
        <source>Running</source>
        <translation>En curso</translation>
    </message>
    <message>
        <source>Full</source>
        <translation>Llena</translation>
    </message>
    <message>
        <source>Waiting</source>
        <translation>En espera</translation>
    </message>
    <message>
        <source>Hide full and running games</source>
        <translation>Ocultar partidas llenas y en curso</translation>
    </message>
    <message>
        <source>Previous</source>
        <translation>Anterior</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>Siguiente</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Nombre</translation>
    </message>
    <message>
        <source>Players</source>
        <translation>Jugadores</translation>
    </message>
    <message>
        <source>Round</source>
        <translation>Ronda</translation>
    </message>
    <message>
        <source>State</source>
        <translation>Estado</translation>
    </message>
    <message>
        <source>Ping</source>
        <translation>Ping</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>Actualizar</translation>
    </message>
    <message>
        <source>%1 of %2, %3 bots</source>
        <translation>%1 de %2, %3 bots</translation>
    </message>
    <message>
        <source>%1 ms</source>
        <translation>%1 ms</translation>
    </message>
    <message>
        <source>%1, double-click to watch</source>
        <translation>%1, doble clic para mirar</translation>
    </message>
    <message>
        <source>Page %1 of %2</source>
        <translation>Página %1 de %2</translation>
    </message>
    <message>
        <source>No game directory is set up.</source>
        <translation>No hay ningún directorio de partidas configurado.</translation>
    </message>
    <message>
        <source>Asking the game directories…</source>
        <translation>Consultando los directorios de partidas…</translation>
    </message>
    <message>
        <source>No game directory answers. Check the connection to the internet.</source>
        <translation>Ningún directorio de partidas responde. Comprueba la conexión a internet.</translation>
    </message>
    <message>
        <source>%1 of %2 game directories answered.</source>
        <translation>Han respondido %1 de %2 directorios de partidas.</translation>
    </message>
    <message>
        <source>No games are listed.</source>
        <translation>No hay partidas en la lista.</translation>
    </message>
    <message>
        <source>Games on the Internet</source>
        <translation>Partidas en Internet</translation>
    </message>
    <message>
        <source>The games the game directories list, the nearest first</source>
        <translation>Las partidas que listan los directorios de partidas, las más cercanas primero</translation>
    </message>
</context>
<context>
    <name>InternetOutcome</name>
    <message>
        <source>Reachable from the internet at %1</source>
        <translation>Accesible desde internet en %1</translation>
    </message>
    <message>
        <source>Not reachable from the internet: no router answered. Is UPnP turned on in the router?</source>
        <translation>No accesible desde internet: ningún router respondió. ¿Está activado UPnP en el router?</translation>
    </message>
    <message>
        <source>Not reachable from the internet: the router refused to forward the game&apos;s port (%1).</source>
        <translation>No accesible desde internet: el router se negó a redirigir el puerto de la partida (%1).</translation>
    </message>
    <message>
        <source>Not reachable from the internet: the directory could not reach the game through the router.</source>
        <translation>No accesible desde internet: el directorio no pudo llegar a la partida a través del router.</translation>
    </message>
</context>
<context>
    <name>LobbyView</name>
    <message>
        <source>Start Now</source>
        <translation>Empezar ya</translation>
    </message>
    <message>
        <source>Bots:</source>
        <translation>Bots:</translation>
    </message>
    <message>
        <source>Waiting for players</source>
        <translation>Esperando jugadores</translation>
    </message>
    <message>
        <source>Easy</source>
        <translation>Fácil</translation>
    </message>
    <message>
        <source>Normal</source>
        <translation>Normal</translation>
    </message>
    <message>
        <source>Hard</source>
        <translation>Difícil</translation>
    </message>
    <message>
        <source>Bots play the free seats from the first round.</source>
        <translation>Los bots juegan las plazas libres desde la primera ronda.</translation>
    </message>
    <message>
        <source>Others join at %1</source>
        <translation>Los demás se unen en %1</translation>
    </message>
    <message>
        <source>%1 (you)</source>
        <translation>%1 (tú)</translation>
    </message>
    <message>
        <source>bot</source>
        <translation>bot</translation>
    </message>
    <message>
        <source>free</source>
        <translation>libre</translation>
    </message>
</context>
<context>
    <name>LocalServer</name>
    <message>
        <source>The server program %1 is missing.</source>
        <translation>Falta el programa servidor %1.</translation>
    </message>
    <message>
        <source>The server program %1 could not be started: %2</source>
        <translation>No se pudo iniciar el programa servidor %1: %2</translation>
    </message>
    <message>
        <source>It ended with exit code %1.</source>
        <translation>Terminó con el código de salida %1.</translation>
    </message>
    <message>
        <source>It did not start a game within %1 seconds.</source>
        <translation>No inició ninguna partida en %1 segundos.</translation>
    </message>
    <message>
        <source>The server program ended at once:
%1</source>
        <translation>El programa servidor terminó enseguida:
%1</translation>
    </message>
</context>
<context>
    <name>MainWidget</name>
    <message>
        <source>An error occurred while trying to create an ENet client host</source>
        <translation>Se produjo un error al crear el host cliente de ENet</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Failed to connect to server</source>
        <translation>No se pudo conectar con el servidor</translation>
    </message>
    <message>
        <source>Current:</source>
        <translation>Ronda:</translation>
    </message>
    <message>
        <source>Total:</source>
        <translation>Total:</translation>
    </message>
    <message>
        <source>Watching</source>
        <translation>Espectador</translation>
    </message>
    <message>
        <source>Connection interrupted…</source>
        <translation>Conexión interrumpida…</translation>
    </message>
    <message>
        <source>Rejoin</source>
        <translation>Volver a unirse</translation>
    </message>
    <message>
        <source>The recording is cut off here.</source>
        <translation>La grabación se corta aquí.</translation>
    </message>
    <message>
        <source>Game</source>
        <translation>Partida</translation>
    </message>
    <message>
        <source>%1 points this round, %2 in the game</source>
        <translation>%1 puntos en esta ronda, %2 en la partida</translation>
    </message>
</context>
<context>
    <name>MazeView</name>
    <message>
        <source>Maze</source>
        <translation>Laberinto</translation>
    </message>
</context>
<context>
    <name>NewGameDialog</name>
    <message>
        <source>Coloured blocks</source>
        <translation>Bloques de colores</translation>
    </message>
    <message>
        <source>Let players on my network join</source>
        <translation>Dejar que se unan jugadores de mi red</translation>
    </message>
    <message>
        <source>New Game</source>
        <translation>Nueva partida</translation>
    </message>
    <message>
        <source>1 (alone)</source>
        <translation>1 (solo)</translation>
    </message>
    <message>
        <source>Endless</source>
        <translation>Sin fin</translation>
    </message>
    <message>
        <source>Now and then a block takes a player&apos;s colour: any other figure that runs into it dies.</source>
        <translation>De vez en cuando un bloque toma el color de un jugador: cualquier otra figura que choque con él muere.</translation>
    </message>
    <message>
        <source>Others on your network find the game in their connect dialog. Otherwise only this computer can join.</source>
        <translation>Los demás en tu red encuentran la partida en su diálogo de conexión. Si no, solo este ordenador puede unirse.</translation>
    </message>
    <message>
        <source>Seats:</source>
        <translation>Plazas:</translation>
    </message>
    <message>
        <source>Bots:</source>
        <translation>Bots:</translation>
    </message>
    <message>
        <source>Rounds:</source>
        <translation>Rondas:</translation>
    </message>
    <message>
        <source>Your name:</source>
        <translation>Tu nombre:</translation>
    </message>
    <message>
        <source>Seats</source>
        <translation>Plazas</translation>
    </message>
    <message>
        <source>Bots</source>
        <translation>Bots</translation>
    </message>
    <message>
        <source>How many of the seats bots take</source>
        <translation>Cuántas plazas ocupan los bots</translation>
    </message>
    <message>
        <source>Rounds</source>
        <translation>Rondas</translation>
    </message>
    <message>
        <source>0 plays on until the players leave</source>
        <translation>Con 0 se juega hasta que los jugadores se van</translation>
    </message>
    <message>
        <source>Only this computer can join: bots play the other seats.</source>
        <translation>Solo este ordenador puede unirse: los bots juegan las demás plazas.</translation>
    </message>
    <message>
        <source>…and on the internet</source>
        <translation>…y en internet</translation>
    </message>
    <message>
        <source>Asks your home router to forward the game&apos;s port and lists the game with the game directories, so that players anywhere can join.</source>
        <translation>Pide al router de casa que redirija el puerto de la partida y la inscribe en los directorios de partidas, para que jugadores de cualquier lugar puedan unirse.</translation>
    </message>
    <message>
        <source>Asking your router to let players on the internet in…</source>
        <translation>Pidiendo al router que deje entrar a los jugadores de internet…</translation>
    </message>
    <message>
        <source>2 (second one with W, A, S, D)</source>
        <translation>2 (el segundo con W, A, S, D)</translation>
    </message>
    <message>
        <source>Players on this computer</source>
        <translation>Jugadores en este ordenador</translation>
    </message>
    <message>
        <source>Second player&apos;s name</source>
        <translation>Nombre del segundo jugador</translation>
    </message>
    <message>
        <source>Second player&apos;s name:</source>
        <translation>Nombre del segundo jugador:</translation>
    </message>
    <message>
        <source>Players on this computer:</source>
        <translation>Jugadores en este ordenador:</translation>
    </message>
</context>
<context>
    <name>PlayerNameField</name>
    <message>
        <source>Your name</source>
        <translation>Tu nombre</translation>
    </message>
    <message>
        <source>The name the other players see, at most %1 characters</source>
        <translation>El nombre que ven los demás jugadores, como máximo %1 caracteres</translation>
    </message>
</context>
<context>
    <name>RecordedGame</name>
    <message>
        <source>%1 is too large to be a Chompo recording</source>
        <translation>%1 es demasiado grande para ser una grabación de Chompo</translation>
    </message>
    <message>
        <source>%1: the recording&apos;s header names %2 seats</source>
        <translation>%1: la cabecera de la grabación indica %2 plazas</translation>
    </message>
    <message>
        <source>%1: the recording holds no update of tick %2</source>
        <translation>%1: la grabación no contiene ninguna actualización del tick %2</translation>
    </message>
    <message>
        <source>%1: the update of tick %2 is damaged</source>
        <translation>%1: la actualización del tick %2 está dañada</translation>
    </message>
    <message>
        <source>%1: tick %2 holds more than one update</source>
        <translation>%1: el tick %2 contiene más de una actualización</translation>
    </message>
    <message>
        <source>%1: a record after tick %2 is damaged</source>
        <translation>%1: un registro posterior al tick %2 está dañado</translation>
    </message>
    <message>
        <source>%1 is cut off before its first round</source>
        <translation>%1 se corta antes de su primera ronda</translation>
    </message>
    <message>
        <source>%1 holds no round to play</source>
        <translation>%1 no contiene ninguna ronda que reproducir</translation>
    </message>
</context>
<context>
    <name>ReplayControls</name>
    <message>
        <source>Speed ×&amp;0.5</source>
        <translation>Velocidad ×&amp;0,5</translation>
    </message>
    <message>
        <source>Speed ×&amp;1</source>
        <translation>Velocidad ×&amp;1</translation>
    </message>
    <message>
        <source>Speed ×&amp;2</source>
        <translation>Velocidad ×&amp;2</translation>
    </message>
    <message>
        <source>Speed ×&amp;4</source>
        <translation>Velocidad ×&amp;4</translation>
    </message>
    <message>
        <source>&amp;Pause</source>
        <translation>&amp;Pausa</translation>
    </message>
    <message>
        <source>&amp;Next Round</source>
        <translation>Ronda &amp;siguiente</translation>
    </message>
    <message>
        <source>P&amp;revious Round</source>
        <translation>Ronda &amp;anterior</translation>
    </message>
</context>
<context>
    <name>ResultsScreen</name>
    <message>
        <source>Play Again</source>
        <translation>Jugar otra vez</translation>
    </message>
    <message>
        <source>Leave</source>
        <translation>Salir</translation>
    </message>
    <message>
        <source>1st</source>
        <translation>1.º</translation>
    </message>
    <message>
        <source>2nd</source>
        <translation>2.º</translation>
    </message>
    <message>
        <source>3rd</source>
        <translation>3.º</translation>
    </message>
    <message>
        <source>4th</source>
        <translation>4.º</translation>
    </message>
    <message>
        <source>Place</source>
        <translation>Puesto</translation>
    </message>
    <message>
        <source>Player</source>
        <translation>Jugador</translation>
    </message>
    <message>
        <source>Total</source>
        <translation>Total</translation>
    </message>
    <message>
        <source>Rounds won</source>
        <translation>Rondas ganadas</translation>
    </message>
</context>
<context>
    <name>RoundGuide</name>
    <message>
        <source>%1 ran into a red block</source>
        <translation>%1 chocó con un bloque rojo</translation>
    </message>
    <message>
        <source>%1 ran into a blue block</source>
        <translation>%1 chocó con un bloque azul</translation>
    </message>
    <message>
        <source>%1 ran into a green block</source>
        <translation>%1 chocó con un bloque verde</translation>
    </message>
    <message>
        <source>%1 ran into a yellow block</source>
        <translation>%1 chocó con un bloque amarillo</translation>
    </message>
    <message>
        <source>%1 ran into a coloured block</source>
        <translation>%1 chocó con un bloque de color</translation>
    </message>
    <message>
        <source>%1 ate %2: +%3</source>
        <translation>%1 se comió a %2: +%3</translation>
    </message>
    <message>
        <source>All points eaten</source>
        <translation>Todos los puntos comidos</translation>
    </message>
    <message>
        <source>Round %1 of %2</source>
        <translation>Ronda %1 de %2</translation>
    </message>
    <message>
        <source>Round %1</source>
        <translation>Ronda %1</translation>
    </message>
</context>
<context>
    <name>SceneHolder</name>
    <message>
        <source>Waiting for other Players...</source>
        <translation>Esperando a otros jugadores…</translation>
    </message>
    <message>
        <source>Watching</source>
        <translation>Espectador</translation>
    </message>
    <message>
        <source>Your Chompo: %1</source>
        <translation>Tu Chompo: %1</translation>
    </message>
    <message>
        <source>%1 &amp;nbsp;can eat %2</source>
        <translation>%1 &amp;nbsp;puede comerse a %2</translation>
    </message>
    <message>
        <source>You won!</source>
        <translation>¡Has ganado!</translation>
    </message>
    <message>
        <source>You lost!</source>
        <translation>¡Has perdido!</translation>
    </message>
</context>
<context>
    <name>ScoreModel</name>
    <message>
        <source>You won!</source>
        <translation>¡Has ganado!</translation>
    </message>
    <message>
        <source>%1 won!</source>
        <translation>¡Victoria para %1!</translation>
    </message>
    <message>
        <source> and </source>
        <translation> y </translation>
    </message>
    <message>
        <source>Player %1</source>
        <translation>Jugador %1</translation>
    </message>
    <message>
        <source>%1 (you)</source>
        <translation>%1 (tú)</translation>
    </message>
    <message>
        <source>%1, red: %2 points this round, %3 in the game.</source>
        <translation>%1, rojo: %2 puntos en esta ronda, %3 en la partida.</translation>
    </message>
    <message>
        <source>%1, blue: %2 points this round, %3 in the game.</source>
        <translation>%1, azul: %2 puntos en esta ronda, %3 en la partida.</translation>
    </message>
    <message>
        <source>%1, green: %2 points this round, %3 in the game.</source>
        <translation>%1, verde: %2 puntos en esta ronda, %3 en la partida.</translation>
    </message>
    <message>
        <source>%1, yellow: %2 points this round, %3 in the game.</source>
        <translation>%1, amarillo: %2 puntos en esta ronda, %3 en la partida.</translation>
    </message>
    <message>
        <source>You lost!</source>
        <translation>¡Has perdido!</translation>
    </message>
</context>
<context>
    <name>ServerAddress</name>
    <message>
        <source>Invalid Syntax.
Use: &lt;address&gt;:&lt;port&gt;</source>
        <translation>Sintaxis no válida.
Uso: &lt;dirección&gt;:&lt;puerto&gt;</translation>
    </message>
    <message>
        <source>Invalid port number. Must be between 1 and 65535</source>
        <translation>Número de puerto no válido. Debe estar entre 1 y 65535</translation>
    </message>
</context>
<context>
    <name>StartPanel</name>
    <message>
        <source>Chompo</source>
        <translation>Chompo</translation>
    </message>
    <message>
        <source>Start a game of your own, or join one on your network.</source>
        <translation>Empieza una partida propia o únete a una en tu red.</translation>
    </message>
    <message>
        <source>New Game…</source>
        <translation>Nueva partida…</translation>
    </message>
    <message>
        <source>Connect…</source>
        <translation>Conectar…</translation>
    </message>
    <message>
        <source>Red figure, a disc</source>
        <translation>Figura roja, un disco</translation>
    </message>
    <message>
        <source>Blue figure, a triangle</source>
        <translation>Figura azul, un triángulo</translation>
    </message>
    <message>
        <source>Green figure, a square</source>
        <translation>Figura verde, un cuadrado</translation>
    </message>
    <message>
        <source>Yellow figure, a star</source>
        <translation>Figura amarilla, una estrella</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>Inicio</translation>
    </message>
    <message>
        <source>Start a game on this computer, with bots in the empty seats</source>
        <translation>Empieza una partida en este ordenador, con bots en las plazas libres</translation>
    </message>
    <message>
        <source>Join a game on your network or at an address</source>
        <translation>Únete a una partida de tu red o de una dirección</translation>
    </message>
    <message>
        <source>Rejoin your seat</source>
        <translation>Recuperar tu plaza</translation>
    </message>
</context>
</TS>

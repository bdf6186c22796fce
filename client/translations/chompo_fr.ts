<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr">
<context>
    <name>AboutDialog</name>
    <message>
        <source>About Chompo</source>
        <translation>À propos de Chompo</translation>
    </message>
    <message>
        <source>&lt;h3&gt;Multiplayer Chompo %1&lt;/h3&gt;</source>
        <translation>&lt;h3&gt;Chompo multijoueur %1&lt;/h3&gt;</translation>
    </message>
    <message>
        <source>A maze-chase game for one, three or four players over the network. Eat the points, and the figure your colour may eat, before the one that may eat you catches you.</source>
        <translation>Un jeu de poursuite dans un labyrinthe pour un, trois ou quatre joueurs en réseau. Mangez les pastilles, et le personnage que votre couleur peut manger, avant que celui qui peut vous manger ne vous attrape.</translation>
    </message>
    <message>
        <source>Chompo is free software: you may share and change it under the terms of the GNU General Public License, version 3 or (at your choice) any later version. It comes with no warranty.</source>
        <translation>Chompo est un logiciel libre&#xa0;: vous pouvez le redistribuer et le modifier selon les termes de la Licence publique générale GNU, version 3 ou (à votre choix) toute version ultérieure. Il est fourni sans aucune garantie.</translation>
    </message>
    <message>
        <source>Developed using Qt %2 (%3 bit)&lt;br/&gt;</source>
        <translation>Développé avec Qt %2 (%3 bits)&lt;br/&gt;</translation>
    </message>
</context>
<context>
    <name>Client</name>
    <message>
        <source>%1 - Watching</source>
        <translation>%1 - Spectateur</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Fichier</translation>
    </message>
    <message>
        <source>Toggle Sound</source>
        <translation>Activer/couper le son</translation>
    </message>
    <message>
        <source>&amp;Sound</source>
        <translation>&amp;Son</translation>
    </message>
    <message>
        <source>&amp;Ambient Sound</source>
        <translation>Son d&apos;&amp;ambiance</translation>
    </message>
    <message>
        <source>Toggle Ambient Sound</source>
        <translation>Activer/couper le son d&apos;ambiance</translation>
    </message>
    <message>
        <source>&amp;New Game…</source>
        <translation>&amp;Nouvelle partie…</translation>
    </message>
    <message>
        <source>C&amp;onnect</source>
        <translation>Se &amp;connecter</translation>
    </message>
    <message>
        <source>Di&amp;sconnect</source>
        <translation>Se &amp;déconnecter</translation>
    </message>
    <message>
        <source>Open Recording…</source>
        <translation>Ouvrir un enregistrement…</translation>
    </message>
    <message>
        <source>Player &amp;Name…</source>
        <translation>Nom du &amp;joueur…</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>&amp;Quitter</translation>
    </message>
    <message>
        <source>&amp;View</source>
        <translation>&amp;Affichage</translation>
    </message>
    <message>
        <source>&amp;Full Screen</source>
        <translation>&amp;Plein écran</translation>
    </message>
    <message>
        <source>&amp;Replay</source>
        <translation>&amp;Relecture</translation>
    </message>
    <message>
        <source>Ab&amp;out</source>
        <translation>À &amp;propos</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Erreur</translation>
    </message>
    <message>
        <source>Player Name</source>
        <translation>Nom du joueur</translation>
    </message>
    <message>
        <source>The name the other players see:</source>
        <translation>Le nom que voient les autres joueurs&#xa0;:</translation>
    </message>
    <message>
        <source>Open Recording</source>
        <translation>Ouvrir un enregistrement</translation>
    </message>
    <message>
        <source>Chompo recordings (*.chompo);;All files (*)</source>
        <translation>Enregistrements Chompo (*.chompo);;Tous les fichiers (*)</translation>
    </message>
    <message>
        <source>Cannot play the recording.
%1</source>
        <translation>Impossible de lire l&apos;enregistrement.
%1</translation>
    </message>
    <message>
        <source>round %1 of %2, ×%3</source>
        <translation>manche %1 sur %2, ×%3</translation>
    </message>
    <message>
        <source>%1, over</source>
        <translation>%1, terminée</translation>
    </message>
    <message>
        <source>%1, paused</source>
        <translation>%1, en pause</translation>
    </message>
    <message>
        <source>%1 - Replay of %2: %3</source>
        <translation>%1 - Relecture de %2&#xa0;: %3</translation>
    </message>
    <message>
        <source>Leave Full Screen</source>
        <translation>Quitter le plein écran</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>Ai&amp;de</translation>
    </message>
    <message>
        <source>How to &amp;Play</source>
        <translation>&amp;Comment jouer</translation>
    </message>
    <message>
        <source>Sound is on</source>
        <translation>Son activé</translation>
    </message>
    <message>
        <source>Sound is off</source>
        <translation>Son coupé</translation>
    </message>
    <message>
        <source>Your name</source>
        <translation>Votre nom</translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>address:port</source>
        <translation>adresse:port</translation>
    </message>
    <message>
        <source>file</source>
        <translation>fichier</translation>
    </message>
    <message>
        <source>Show the game in the language &lt;code&gt; (de, en, es, fr) instead of the system&apos;s.</source>
        <translation>Afficher le jeu dans la langue &lt;code&gt; (de, en, es, fr) au lieu de celle du système.</translation>
    </message>
    <message>
        <source>code</source>
        <translation>code</translation>
    </message>
    <message>
        <source>Displays this help.</source>
        <translation>Afficher cette aide.</translation>
    </message>
    <message>
        <source>A recorded game to play, as with --replay.</source>
        <translation>Une partie enregistrée à rejouer, comme avec --replay.</translation>
    </message>
    <message>
        <source>[file]</source>
        <translation>[fichier]</translation>
    </message>
    <message>
        <source>Open the connect dialog, offering &lt;address:port&gt;.</source>
        <translation>Ouvrir la fenêtre de connexion en proposant &lt;adresse:port&gt;.</translation>
    </message>
    <message>
        <source>Play the recorded game &lt;file&gt;.</source>
        <translation>Rejouer la partie enregistrée &lt;fichier&gt;.</translation>
    </message>
</context>
<context>
    <name>ConnectDialog</name>
    <message>
        <source>endless</source>
        <translation>sans fin</translation>
    </message>
    <message>
        <source>%1 rounds</source>
        <translation>%1 manches</translation>
    </message>
    <message>
        <source>%1 of %2</source>
        <translation>%1 sur %2</translation>
    </message>
    <message>
        <source>Running</source>
        <translation>En cours</translation>
    </message>
    <message>
        <source>Full</source>
        <translation>Complète</translation>
    </message>
    <message>
        <source>Waiting</source>
        <translation>En attente</translation>
    </message>
    <message>
        <source>Connect</source>
        <translation>Se connecter</translation>
    </message>
    <message>
        <source>Server address:</source>
        <translation>Adresse du serveur&#xa0;:</translation>
    </message>
    <message>
        <source>Server</source>
        <translation>Serveur</translation>
    </message>
    <message>
        <source>Players</source>
        <translation>Joueurs</translation>
    </message>
    <message>
        <source>Round</source>
        <translation>Manche</translation>
    </message>
    <message>
        <source>State</source>
        <translation>État</translation>
    </message>
    <message>
        <source>Your name:</source>
        <translation>Votre nom&#xa0;:</translation>
    </message>
    <message>
        <source>%1 of %2, %3 bots</source>
        <translation>%1 sur %2, %3 bots</translation>
    </message>
    <message>
        <source>Server address</source>
        <translation>Adresse du serveur</translation>
    </message>
    <message>
        <source>The address and port of the game, for example 192.168.1.20:7321</source>
        <translation>L&apos;adresse et le port de la partie, par exemple 192.168.1.20:7321</translation>
    </message>
    <message>
        <source>Games on your network</source>
        <translation>Parties sur votre réseau</translation>
    </message>
    <message>
        <source>Choose a game to join it; greyed games have no seat left.</source>
        <translation>Choisissez une partie pour la rejoindre&#xa0;; les parties grisées n&apos;ont plus de place.</translation>
    </message>
    <message>
        <source>Your network</source>
        <translation>Votre réseau</translation>
    </message>
    <message>
        <source>Internet</source>
        <translation>Internet</translation>
    </message>
    <message>
        <source>Rejoin your seat</source>
        <translation>Reprendre votre place</translation>
    </message>
    <message>
        <source>Takes back the seat that %1 keeps for you.</source>
        <translation>Reprend la place que %1 vous garde.</translation>
    </message>
</context>
<context>
    <name>FoodChainBar</name>
    <message>
        <source>Food chain:</source>
        <translation>Chaîne alimentaire&#xa0;:</translation>
    </message>
    <message>
        <source>%1 You → eat %2 · run from %3</source>
        <translation>%1 Vous → mangez %2 · fuyez %3</translation>
    </message>
    <message>
        <source>%1 You → eat %2</source>
        <translation>%1 Vous → mangez %2</translation>
    </message>
    <message>
        <source>%1 You → run from %2</source>
        <translation>%1 Vous → fuyez %2</translation>
    </message>
    <message>
        <source>%1 You → eat the points, beware of coloured blocks</source>
        <translation>%1 Vous → mangez les pastilles, gare aux blocs colorés</translation>
    </message>
    <message>
        <source>%1 → eats %2 · runs from %3</source>
        <translation>%1 → mange %2 · fuit %3</translation>
    </message>
    <message>
        <source>%1 → eats %2</source>
        <translation>%1 → mange %2</translation>
    </message>
    <message>
        <source>%1 → runs from %2</source>
        <translation>%1 → fuit %2</translation>
    </message>
    <message>
        <source>%1 → eats the points, beware of coloured blocks</source>
        <translation>%1 → mange les points, gare aux blocs colorés</translation>
    </message>
</context>
<context>
    <name>GameEnding</name>
    <message>
        <source>The server was shut down</source>
        <translation>Le serveur a été arrêté</translation>
    </message>
    <message>
        <source>Connection to the server was lost</source>
        <translation>La connexion au serveur a été perdue</translation>
    </message>
</context>
<context>
    <name>GameSession</name>
    <message>
        <source>The game has no seat and no place to watch left.</source>
        <translation>La partie n&apos;a plus de place, ni pour jouer ni pour regarder.</translation>
    </message>
</context>
<context>
    <name>HowToPlayDialog</name>
    <message>
        <source>How to Play</source>
        <translation>Comment jouer</translation>
    </message>
    <message>
        <source>&lt;h2&gt;How to Play&lt;/h2&gt;&lt;p&gt;Every player steers a figure through the maze. Each colour also has its shape, on its figure and on its blocks: red a disc, blue a triangle, green a square, yellow a star.&lt;/p&gt;</source>
        <translation>&lt;h2&gt;Comment jouer&lt;/h2&gt;&lt;p&gt;Chaque joueur dirige un personnage dans le labyrinthe. Chaque couleur a aussi sa forme, sur son personnage et sur ses blocs&#xa0;: le rouge un disque, le bleu un triangle, le vert un carré, le jaune une étoile.&lt;/p&gt;</translation>
    </message>
    <message>
        <source>&lt;h3&gt;The food chain&lt;/h3&gt;&lt;p&gt;%1&lt;/p&gt;&lt;p&gt;At the start of every round the figures are put in a new order, shown over the maze: each figure may eat the one after it, and the last one eats the first. So you hunt one figure and another one hunts you. Eat your prey and its points of the round are yours; the round ends there.&lt;/p&gt;</source>
        <translation>&lt;h3&gt;La chaîne alimentaire&lt;/h3&gt;&lt;p&gt;%1&lt;/p&gt;&lt;p&gt;Au début de chaque manche, les personnages sont placés dans un nouvel ordre, affiché au-dessus du labyrinthe&#xa0;: chaque personnage peut manger celui qui le suit, et le dernier mange le premier. Vous chassez donc un personnage pendant qu&apos;un autre vous chasse. Mangez votre proie et ses points de la manche sont à vous&#xa0;; la manche s&apos;arrête là.&lt;/p&gt;</translation>
    </message>
    <message>
        <source>&lt;h3&gt;Points and bonus points&lt;/h3&gt;&lt;p&gt;%1 &amp;nbsp; %2&lt;/p&gt;&lt;p&gt;A point is worth 10, a bonus point 100. Bonus points come up now and then during a round. When no point is left, the round ends and everybody keeps the points of the round.&lt;/p&gt;</source>
        <translation>&lt;h3&gt;Pastilles et bonus&lt;/h3&gt;&lt;p&gt;%1 &amp;nbsp; %2&lt;/p&gt;&lt;p&gt;Une pastille vaut 10, un bonus 100. Des bonus apparaissent de temps en temps pendant une manche. Quand il ne reste plus aucune pastille, la manche se termine et chacun garde ses points de la manche.&lt;/p&gt;</translation>
    </message>
    <message>
        <source>&lt;h3&gt;Coloured blocks&lt;/h3&gt;&lt;p&gt;%1 &amp;nbsp; %2&lt;/p&gt;&lt;p&gt;Now and then a wall block takes a player&apos;s colour for a while. That player&apos;s figure may pass through it; any other figure that enters it dies, and its points of the round go to the block&apos;s colour. A figure that dies or is eaten loses the points of that round.&lt;/p&gt;</source>
        <translation>&lt;h3&gt;Blocs colorés&lt;/h3&gt;&lt;p&gt;%1 &amp;nbsp; %2&lt;/p&gt;&lt;p&gt;De temps en temps, un bloc de mur prend pour un moment la couleur d&apos;un joueur. Le personnage de ce joueur peut le traverser&#xa0;; tout autre personnage qui y entre meurt, et ses points de la manche vont à la couleur du bloc. Un personnage qui meurt ou se fait manger perd ses points de cette manche.&lt;/p&gt;</translation>
    </message>
    <message>
        <source>&lt;h3&gt;Keys&lt;/h3&gt;&lt;table cellpadding=&quot;3&quot;&gt;&lt;tr&gt;&lt;td&gt;&lt;b&gt;Arrow keys&lt;/b&gt; or &lt;b&gt;W A S D&lt;/b&gt;&lt;/td&gt;&lt;td&gt;steer your figure&lt;/td&gt;&lt;/tr&gt;&lt;tr&gt;&lt;td&gt;&lt;b&gt;Ctrl+N&lt;/b&gt;&lt;/td&gt;&lt;td&gt;start a new game&lt;/td&gt;&lt;/tr&gt;&lt;tr&gt;&lt;td&gt;&lt;b&gt;F11&lt;/b&gt;&lt;/td&gt;&lt;td&gt;full screen; &lt;b&gt;Esc&lt;/b&gt; leaves it&lt;/td&gt;&lt;/tr&gt;&lt;tr&gt;&lt;td&gt;&lt;b&gt;F1&lt;/b&gt;&lt;/td&gt;&lt;td&gt;this page&lt;/td&gt;&lt;/tr&gt;&lt;tr&gt;&lt;td&gt;&lt;b&gt;Ctrl+Q&lt;/b&gt;&lt;/td&gt;&lt;td&gt;quit&lt;/td&gt;&lt;/tr&gt;&lt;/table&gt;</source>
        <translation>&lt;h3&gt;Touches&lt;/h3&gt;&lt;table cellpadding=&quot;3&quot;&gt;&lt;tr&gt;&lt;td&gt;&lt;b&gt;Flèches&lt;/b&gt; ou &lt;b&gt;W A S D&lt;/b&gt;&lt;/td&gt;&lt;td&gt;diriger votre personnage&lt;/td&gt;&lt;/tr&gt;&lt;tr&gt;&lt;td&gt;&lt;b&gt;Ctrl+N&lt;/b&gt;&lt;/td&gt;&lt;td&gt;lancer une nouvelle partie&lt;/td&gt;&lt;/tr&gt;&lt;tr&gt;&lt;td&gt;&lt;b&gt;F11&lt;/b&gt;&lt;/td&gt;&lt;td&gt;plein écran&#xa0;; &lt;b&gt;Échap&lt;/b&gt; le quitte&lt;/td&gt;&lt;/tr&gt;&lt;tr&gt;&lt;td&gt;&lt;b&gt;F1&lt;/b&gt;&lt;/td&gt;&lt;td&gt;cette page&lt;/td&gt;&lt;/tr&gt;&lt;tr&gt;&lt;td&gt;&lt;b&gt;Ctrl+Q&lt;/b&gt;&lt;/td&gt;&lt;td&gt;quitter&lt;/td&gt;&lt;/tr&gt;&lt;/table&gt;</translation>
    </message>
    <message>
        <source>&lt;p&gt;Two players at one computer (New Game, &quot;Players on this computer: 2&quot;): the first steers with the arrow keys, the second with W A S D. Gamepads steer too, one per player.&lt;/p&gt;</source>
        <translation>&lt;p&gt;Deux joueurs sur un ordinateur (Nouvelle partie, &quot;Joueurs sur cet ordinateur&#xa0;: 2&quot;)&#xa0;: le premier dirige avec les flèches, le second avec W A S D. Les manettes dirigent aussi, une par joueur.&lt;/p&gt;</translation>
    </message>
</context>
<context>
    <name>InternetGamesTab</name>
    <message>
        <source>endless</source>
        <translation>sans fin</translation>
    </message>
    <message>
        <source>%1 rounds</source>
        <translation>%1 manches</translation>
    </message>
    <message>
        <source>%1 of %2</source>
        <translation>%1 sur %2</translation>
    </message>
    <message>
        <source>Running</source>
        <translation>En cours</translation>
    </message>
    <message>
        <source>Full</source>
        <translation>Complète</translation>
    </message>
    <message>
        <source>Waiting</source>
        <translation>En attente</translation>
    </message>
    <message>
        <source>Hide full and running games</source>
        <translation>Masquer les parties pleines et en cours</translation>
    </message>
    <message>
        <source>Previous</source>
        <translation>Précédente</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>Suivante</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Nom</translation>
    </message>
    <message>
        <source>Players</source>
        <translation>Joueurs</translation>
    </message>
    <message>
        <source>Round</source>
        <translation>Manche</translation>
    </message>
    <message>
        <source>State</source>
        <translation>État</translation>
    </message>
    <message>
        <source>Ping</source>
        <translation>Ping</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>Actualiser</translation>
    </message>
    <message>
        <source>%1 of %2, %3 bots</source>
        <translation>%1 sur %2, %3 bots</translation>
    </message>
    <message>
        <source>%1 ms</source>
        <translation>%1 ms</translation>
    </message>
    <message>
        <source>%1, double-click to watch</source>
        <translation>%1, double-cliquez pour regarder</translation>
    </message>
    <message>
        <source>Page %1 of %2</source>
        <translation>Page %1 sur %2</translation>
    </message>
    <message>
        <source>No game directory is set up.</source>
        <translation>Aucun annuaire de parties n&apos;est configuré.</translation>
    </message>
    <message>
        <source>Asking the game directories…</source>
        <translation>Interrogation des annuaires de parties…</translation>
    </message>
    <message>
        <source>No game directory answers. Check the connection to the internet.</source>
        <translation>Aucun annuaire de parties ne répond. Vérifiez la connexion à Internet.</translation>
    </message>
    <message>
        <source>%1 of %2 game directories answered.</source>
        <translation>%1 annuaires de parties sur %2 ont répondu.</translation>
    </message>
    <message>
        <source>No games are listed.</source>
        <translation>Aucune partie n&apos;est listée.</translation>
    </message>
    <message>
        <source>Games on the Internet</source>
        <translation>Parties sur Internet</translation>
    </message>
    <message>
        <source>The games the game directories list, the nearest first</source>
        <translation>Les parties que listent les annuaires de parties, les plus proches d&apos;abord</translation>
    </message>
</context>
<context>
    <name>InternetOutcome</name>
    <message>
        <source>Reachable from the internet at %1</source>
        <translation>Joignable depuis Internet à l&apos;adresse %1</translation>
    </message>
    <message>
        <source>Not reachable from the internet: no router answered. Is UPnP turned on in the router?</source>
        <translation>Injoignable depuis Internet : aucun routeur n&apos;a répondu. L&apos;UPnP est-il activé sur le routeur ?</translation>
    </message>
    <message>
        <source>Not reachable from the internet: the router refused to forward the game&apos;s port (%1).</source>
        <translation>Injoignable depuis Internet : le routeur a refusé de rediriger le port de la partie (%1).</translation>
    </message>
    <message>
        <source>Not reachable from the internet: the directory could not reach the game through the router.</source>
        <translation>Injoignable depuis Internet : l&apos;annuaire n&apos;a pas pu joindre la partie à travers le routeur.</translation>
    </message>
</context>
<context>
    <name>LobbyView</name>
    <message>
        <source>Start Now</source>
        <translation>Commencer maintenant</translation>
    </message>
    <message>
        <source>Bots:</source>
        <translation>Bots&#xa0;:</translation>
    </message>
    <message>
        <source>Waiting for players</source>
        <translation>En attente de joueurs</translation>
    </message>
    <message>
        <source>Easy</source>
        <translation>Facile</translation>
    </message>
    <message>
        <source>Normal</source>
        <translation>Normal</translation>
    </message>
    <message>
        <source>Hard</source>
        <translation>Difficile</translation>
    </message>
    <message>
        <source>Bots play the free seats from the first round.</source>
        <translation>Des bots jouent les places libres dès la première manche.</translation>
    </message>
    <message>
        <source>Others join at %1</source>
        <translation>Les autres rejoignent à %1</translation>
    </message>
    <message>
        <source>%1 (you)</source>
        <translation>%1 (vous)</translation>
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
        <translation>Le programme serveur %1 est introuvable.</translation>
    </message>
    <message>
        <source>The server program %1 could not be started: %2</source>
        <translation>Le programme serveur %1 n&apos;a pas pu être lancé&#xa0;: %2</translation>
    </message>
    <message>
        <source>It ended with exit code %1.</source>
        <translation>Il s&apos;est terminé avec le code de sortie %1.</translation>
    </message>
    <message>
        <source>It did not start a game within %1 seconds.</source>
        <translation>Il n&apos;a lancé aucune partie en %1 secondes.</translation>
    </message>
    <message>
        <source>The server program ended at once:
%1</source>
        <translation>Le programme serveur s&apos;est arrêté aussitôt&#xa0;:
%1</translation>
    </message>
</context>
<context>
    <name>MainWidget</name>
    <message>
        <source>An error occurred while trying to create an ENet client host</source>
        <translation>Une erreur s&apos;est produite lors de la création de l&apos;hôte client ENet</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Erreur</translation>
    </message>
    <message>
        <source>Failed to connect to server</source>
        <translation>Échec de la connexion au serveur</translation>
    </message>
    <message>
        <source>Current:</source>
        <translation>Manche&#xa0;:</translation>
    </message>
    <message>
        <source>Total:</source>
        <translation>Total&#xa0;:</translation>
    </message>
    <message>
        <source>Watching</source>
        <translation>Spectateur</translation>
    </message>
    <message>
        <source>Connection interrupted…</source>
        <translation>Connexion interrompue…</translation>
    </message>
    <message>
        <source>Rejoin</source>
        <translation>Rejoindre</translation>
    </message>
    <message>
        <source>The recording is cut off here.</source>
        <translation>L&apos;enregistrement s&apos;arrête ici.</translation>
    </message>
    <message>
        <source>Game</source>
        <translation>Partie</translation>
    </message>
    <message>
        <source>%1 points this round, %2 in the game</source>
        <translation>%1 points dans cette manche, %2 dans la partie</translation>
    </message>
</context>
<context>
    <name>MazeView</name>
    <message>
        <source>Maze</source>
        <translation>Labyrinthe</translation>
    </message>
</context>
<context>
    <name>NewGameDialog</name>
    <message>
        <source>Coloured blocks</source>
        <translation>Blocs colorés</translation>
    </message>
    <message>
        <source>Let players on my network join</source>
        <translation>Laisser les joueurs de mon réseau participer</translation>
    </message>
    <message>
        <source>New Game</source>
        <translation>Nouvelle partie</translation>
    </message>
    <message>
        <source>1 (alone)</source>
        <translation>1 (seul)</translation>
    </message>
    <message>
        <source>Endless</source>
        <translation>Sans fin</translation>
    </message>
    <message>
        <source>Now and then a block takes a player&apos;s colour: any other figure that runs into it dies.</source>
        <translation>De temps en temps, un bloc prend la couleur d&apos;un joueur&#xa0;: tout autre personnage qui le heurte meurt.</translation>
    </message>
    <message>
        <source>Others on your network find the game in their connect dialog. Otherwise only this computer can join.</source>
        <translation>Les autres joueurs de votre réseau trouvent la partie dans leur fenêtre de connexion. Sinon, seul cet ordinateur peut la rejoindre.</translation>
    </message>
    <message>
        <source>Seats:</source>
        <translation>Places&#xa0;:</translation>
    </message>
    <message>
        <source>Bots:</source>
        <translation>Bots&#xa0;:</translation>
    </message>
    <message>
        <source>Rounds:</source>
        <translation>Manches&#xa0;:</translation>
    </message>
    <message>
        <source>Your name:</source>
        <translation>Votre nom&#xa0;:</translation>
    </message>
    <message>
        <source>Seats</source>
        <translation>Places</translation>
    </message>
    <message>
        <source>Bots</source>
        <translation>Bots</translation>
    </message>
    <message>
        <source>How many of the seats bots take</source>
        <translation>Combien de places prennent les bots</translation>
    </message>
    <message>
        <source>Rounds</source>
        <translation>Manches</translation>
    </message>
    <message>
        <source>0 plays on until the players leave</source>
        <translation>Avec 0, la partie continue jusqu&apos;au départ des joueurs</translation>
    </message>
    <message>
        <source>Only this computer can join: bots play the other seats.</source>
        <translation>Seul cet ordinateur peut rejoindre&#xa0;: des bots jouent les autres places.</translation>
    </message>
    <message>
        <source>…and on the internet</source>
        <translation>…et sur Internet</translation>
    </message>
    <message>
        <source>Asks your home router to forward the game&apos;s port and lists the game with the game directories, so that players anywhere can join.</source>
        <translation>Demande à votre box de rediriger le port de la partie et inscrit la partie dans les annuaires de parties, pour que des joueurs de partout puissent la rejoindre.</translation>
    </message>
    <message>
        <source>Asking your router to let players on the internet in…</source>
        <translation>Demande au routeur de laisser entrer les joueurs d&apos;Internet…</translation>
    </message>
    <message>
        <source>2 (second one with W, A, S, D)</source>
        <translation>2 (le second avec W, A, S, D)</translation>
    </message>
    <message>
        <source>Players on this computer</source>
        <translation>Joueurs sur cet ordinateur</translation>
    </message>
    <message>
        <source>Second player&apos;s name</source>
        <translation>Nom du second joueur</translation>
    </message>
    <message>
        <source>Second player&apos;s name:</source>
        <translation>Nom du second joueur&#xa0;:</translation>
    </message>
    <message>
        <source>Players on this computer:</source>
        <translation>Joueurs sur cet ordinateur&#xa0;:</translation>
    </message>
</context>
<context>
    <name>PlayerNameField</name>
    <message>
        <source>Your name</source>
        <translation>Votre nom</translation>
    </message>
    <message>
        <source>The name the other players see, at most %1 characters</source>
        <translation>Le nom que voient les autres joueurs, %1 caractères au plus</translation>
    </message>
</context>
<context>
    <name>RecordedGame</name>
    <message>
        <source>%1 is too large to be a Chompo recording</source>
        <translation>%1 est trop volumineux pour être un enregistrement Chompo</translation>
    </message>
    <message>
        <source>%1: the recording&apos;s header names %2 seats</source>
        <translation>%1&#xa0;: l&apos;en-tête de l&apos;enregistrement indique %2 places</translation>
    </message>
    <message>
        <source>%1: the recording holds no update of tick %2</source>
        <translation>%1&#xa0;: l&apos;enregistrement ne contient aucune mise à jour pour le tic %2</translation>
    </message>
    <message>
        <source>%1: the update of tick %2 is damaged</source>
        <translation>%1&#xa0;: la mise à jour du tic %2 est endommagée</translation>
    </message>
    <message>
        <source>%1: tick %2 holds more than one update</source>
        <translation>%1&#xa0;: le tic %2 contient plus d&apos;une mise à jour</translation>
    </message>
    <message>
        <source>%1: a record after tick %2 is damaged</source>
        <translation>%1&#xa0;: un enregistrement après le tic %2 est endommagé</translation>
    </message>
    <message>
        <source>%1 is cut off before its first round</source>
        <translation>%1 s&apos;arrête avant sa première manche</translation>
    </message>
    <message>
        <source>%1 holds no round to play</source>
        <translation>%1 ne contient aucune manche à rejouer</translation>
    </message>
</context>
<context>
    <name>ReplayControls</name>
    <message>
        <source>Speed ×&amp;0.5</source>
        <translation>Vitesse ×&amp;0,5</translation>
    </message>
    <message>
        <source>Speed ×&amp;1</source>
        <translation>Vitesse ×&amp;1</translation>
    </message>
    <message>
        <source>Speed ×&amp;2</source>
        <translation>Vitesse ×&amp;2</translation>
    </message>
    <message>
        <source>Speed ×&amp;4</source>
        <translation>Vitesse ×&amp;4</translation>
    </message>
    <message>
        <source>&amp;Pause</source>
        <translation>&amp;Pause</translation>
    </message>
    <message>
        <source>&amp;Next Round</source>
        <translation>Manche &amp;suivante</translation>
    </message>
    <message>
        <source>P&amp;revious Round</source>
        <translation>Manche p&amp;récédente</translation>
    </message>
</context>
<context>
    <name>ResultsScreen</name>
    <message>
        <source>Play Again</source>
        <translation>Rejouer</translation>
    </message>
    <message>
        <source>Leave</source>
        <translation>Quitter</translation>
    </message>
    <message>
        <source>1st</source>
        <translation>1er</translation>
    </message>
    <message>
        <source>2nd</source>
        <translation>2e</translation>
    </message>
    <message>
        <source>3rd</source>
        <translation>3e</translation>
    </message>
    <message>
        <source>4th</source>
        <translation>4e</translation>
    </message>
    <message>
        <source>Place</source>
        <translation>Place</translation>
    </message>
    <message>
        <source>Player</source>
        <translation>Joueur</translation>
    </message>
    <message>
        <source>Total</source>
        <translation>Total</translation>
    </message>
    <message>
        <source>Rounds won</source>
        <translation>Manches gagnées</translation>
    </message>
</context>
<context>
    <name>RoundGuide</name>
    <message>
        <source>%1 ran into a red block</source>
        <translation>%1 a foncé dans un bloc rouge</translation>
    </message>
    <message>
        <source>%1 ran into a blue block</source>
        <translation>%1 a foncé dans un bloc bleu</translation>
    </message>
    <message>
        <source>%1 ran into a green block</source>
        <translation>%1 a foncé dans un bloc vert</translation>
    </message>
    <message>
        <source>%1 ran into a yellow block</source>
        <translation>%1 a foncé dans un bloc jaune</translation>
    </message>
    <message>
        <source>%1 ran into a coloured block</source>
        <translation>%1 a foncé dans un bloc coloré</translation>
    </message>
    <message>
        <source>%1 ate %2: +%3</source>
        <translation>%1 a mangé %2&#xa0;: +%3</translation>
    </message>
    <message>
        <source>All points eaten</source>
        <translation>Toutes les pastilles sont mangées</translation>
    </message>
    <message>
        <source>Round %1 of %2</source>
        <translation>Manche %1 sur %2</translation>
    </message>
    <message>
        <source>Round %1</source>
        <translation>Manche %1</translation>
    </message>
</context>
<context>
    <name>SceneHolder</name>
    <message>
        <source>Waiting for other Players...</source>
        <translation>En attente d&apos;autres joueurs…</translation>
    </message>
    <message>
        <source>Watching</source>
        <translation>Spectateur</translation>
    </message>
    <message>
        <source>Your Chompo: %1</source>
        <translation>Votre Chompo&#xa0;: %1</translation>
    </message>
    <message>
        <source>%1 &amp;nbsp;can eat %2</source>
        <translation>%1 &amp;nbsp;peut manger %2</translation>
    </message>
    <message>
        <source>You won!</source>
        <translation>Vous avez gagné&#xa0;!</translation>
    </message>
    <message>
        <source>You lost!</source>
        <translation>Vous avez perdu&#xa0;!</translation>
    </message>
</context>
<context>
    <name>ScoreModel</name>
    <message>
        <source>You won!</source>
        <translation>Vous avez gagné&#xa0;!</translation>
    </message>
    <message>
        <source>%1 won!</source>
        <translation>Victoire de %1&#xa0;!</translation>
    </message>
    <message>
        <source> and </source>
        <translation> et </translation>
    </message>
    <message>
        <source>Player %1</source>
        <translation>Joueur %1</translation>
    </message>
    <message>
        <source>%1 (you)</source>
        <translation>%1 (vous)</translation>
    </message>
    <message>
        <source>%1, red: %2 points this round, %3 in the game.</source>
        <translation>%1, rouge&#xa0;: %2 points dans cette manche, %3 dans la partie.</translation>
    </message>
    <message>
        <source>%1, blue: %2 points this round, %3 in the game.</source>
        <translation>%1, bleu&#xa0;: %2 points dans cette manche, %3 dans la partie.</translation>
    </message>
    <message>
        <source>%1, green: %2 points this round, %3 in the game.</source>
        <translation>%1, vert&#xa0;: %2 points dans cette manche, %3 dans la partie.</translation>
    </message>
    <message>
        <source>%1, yellow: %2 points this round, %3 in the game.</source>
        <translation>%1, jaune&#xa0;: %2 points dans cette manche, %3 dans la partie.</translation>
    </message>
    <message>
        <source>You lost!</source>
        <translation>Vous avez perdu&#xa0;!</translation>
    </message>
</context>
<context>
    <name>ServerAddress</name>
    <message>
        <source>Invalid Syntax.
Use: &lt;address&gt;:&lt;port&gt;</source>
        <translation>Syntaxe invalide.
Utilisation&#xa0;: &lt;adresse&gt;:&lt;port&gt;</translation>
    </message>
    <message>
        <source>Invalid port number. Must be between 1 and 65535</source>
        <translation>Numéro de port invalide. Il doit être compris entre 1 et 65535</translation>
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
        <translation>Lancez votre propre partie ou rejoignez-en une sur votre réseau.</translation>
    </message>
    <message>
        <source>New Game…</source>
        <translation>Nouvelle partie…</translation>
    </message>
    <message>
        <source>Connect…</source>
        <translation>Se connecter…</translation>
    </message>
    <message>
        <source>Red figure, a disc</source>
        <translation>Figure rouge, un disque</translation>
    </message>
    <message>
        <source>Blue figure, a triangle</source>
        <translation>Figure bleue, un triangle</translation>
    </message>
    <message>
        <source>Green figure, a square</source>
        <translation>Figure verte, un carré</translation>
    </message>
    <message>
        <source>Yellow figure, a star</source>
        <translation>Figure jaune, une étoile</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>Accueil</translation>
    </message>
    <message>
        <source>Start a game on this computer, with bots in the empty seats</source>
        <translation>Lancez une partie sur cet ordinateur, avec des bots aux places libres</translation>
    </message>
    <message>
        <source>Join a game on your network or at an address</source>
        <translation>Rejoignez une partie sur votre réseau ou à une adresse</translation>
    </message>
    <message>
        <source>Rejoin your seat</source>
        <translation>Reprendre votre place</translation>
    </message>
</context>
</TS>

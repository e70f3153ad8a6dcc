<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr" sourcelanguage="ja">
<context>
    <name>AnswerCommandLine</name>
    <message>
        <source>%1: 不明な引数です: &apos;%2&apos;</source>
        <translation>%1 : argument inconnu &apos;%2&apos;</translation>
    </message>
</context>
<context>
    <name>ApplyWallpaper</name>
    <message>
        <source>壁紙を表示することが出来ません</source>
        <translation>Le fond d&apos;écran ne peut pas être affiché.</translation>
    </message>
</context>
<context>
    <name>BuildFileList</name>
    <message>
        <source>壁紙ファイルがありません</source>
        <translation>Il n&apos;y a aucun fichier de fond d&apos;écran.</translation>
    </message>
    <message>
        <source>壁紙ファイルがバッファサイズを越えました&#x3000;バッファへの格納を中断します</source>
        <translation>Il y a plus de fonds d&apos;écran que la mémoire tampon n&apos;en contient. La liste s&apos;arrête ici.</translation>
    </message>
</context>
<context>
    <name>Form1</name>
    <message>
        <source>操作(&amp;K)</source>
        <translation>&amp;Fichier</translation>
    </message>
    <message>
        <source>参照(&amp;B)...</source>
        <translation>&amp;Parcourir...</translation>
    </message>
    <message>
        <source>ｽﾗｲﾄﾞｼｮｰ(&amp;S)</source>
        <translation>&amp;Diaporama</translation>
    </message>
    <message>
        <source>終了(&amp;X)</source>
        <translation>&amp;Quitter</translation>
    </message>
    <message>
        <source>ｵﾌﾟｼｮﾝ(&amp;O)</source>
        <translation>&amp;Options</translation>
    </message>
    <message>
        <source>環境設定(&amp;E)...</source>
        <translation>&amp;Paramètres...</translation>
    </message>
    <message>
        <source>ﾍﾙﾌﾟ(&amp;H)</source>
        <translation>&amp;Aide</translation>
    </message>
    <message>
        <source>ﾊﾞｰｼﾞｮﾝ情報(&amp;A)...</source>
        <translation>À &amp;propos de MURALO...</translation>
    </message>
    <message>
        <source>ＭＵＲＡＬＯ</source>
        <translation>MURALO</translation>
    </message>
    <message>
        <source>参照</source>
        <translation>Parcourir</translation>
    </message>
    <message>
        <source>ｽﾗｲﾄﾞｼｮｰ</source>
        <translation>Diaporama</translation>
    </message>
    <message>
        <source>終了</source>
        <translation>Quitter</translation>
    </message>
    <message>
        <source>すべてのモニターに設定(&amp;A)</source>
        <translation>Sur &amp;tous les écrans</translation>
    </message>
    <message>
        <source>モニター %1 に設定 (%2, %3×%4)</source>
        <translation>Sur l&apos;écran %1 (%2, %3×%4)</translation>
    </message>
</context>
<context>
    <name>Form2</name>
    <message>
        <source>このプログラムは壁紙ファイルをイメージから選択することができます</source>
        <extracomment>Broken into two lines of at most 34 letters, at a blank where there is one.</extracomment>
        <translation>Choisissez votre fond d&apos;écran en voyant les images.</translation>
    </message>
    <message>
        <source>制作&#x3000;ＭＵＲＡＬＯ&#x3000;開発チーム&#x3000;&#x3000;</source>
        <extracomment>Ends in four letters of blanks, which its width leaves out.</extracomment>
        <translation>Par l&apos;équipe MURALO    </translation>
    </message>
    <message>
        <source>ＭＵＲＡＬＯについて</source>
        <translation>À propos de MURALO</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Version %1 </source>
        <translation>Version %1 </translation>
    </message>
    <message>
        <source>ＭＵＲＡＬＯ </source>
        <translation>MURALO </translation>
    </message>
</context>
<context>
    <name>Form3</name>
    <message>
        <source>ドライブの準備ができていません</source>
        <translation>Le lecteur n&apos;est pas prêt.</translation>
    </message>
    <message>
        <source>すべての画像</source>
        <translation>Tous formats</translation>
    </message>
    <message>
        <source>ビットマップ</source>
        <translation>Images BMP</translation>
    </message>
    <message>
        <source>参照ディレクトリの指定</source>
        <translation>Choisir le répertoire des images</translation>
    </message>
    <message>
        <source>ｷｬﾝｾﾙ</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>ドライブ(&amp;V):</source>
        <translation>&amp;Lecteurs :</translation>
    </message>
    <message>
        <source>ディレクトリ(&amp;D):</source>
        <translation>&amp;Répertoires :</translation>
    </message>
    <message>
        <source>ファイルの種類(&amp;T):</source>
        <translation>&amp;Type de fichiers :</translation>
    </message>
</context>
<context>
    <name>Form4</name>
    <message>
        <source>次回ｼｽﾃﾑ起動時にも表示 </source>
        <translation>Garder à la prochaine connexion </translation>
    </message>
    <message>
        <source>ﾗﾝﾀﾞﾑに表示 </source>
        <translation>Ordre aléatoire </translation>
    </message>
    <message>
        <source>ｽﾗｲﾄﾞｼｮｰをﾘﾋﾟｰﾄして表示 </source>
        <translation>Répéter le diaporama </translation>
    </message>
    <message>
        <source>環境設定</source>
        <translation>Paramètres</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>ｷｬﾝｾﾙ</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>表示するｲﾒｰｼﾞ数</source>
        <translation>Images par page</translation>
    </message>
    <message>
        <source>ｽﾗｲﾄﾞｼｮｰ表示間隔 </source>
        <translation>Secondes par image </translation>
    </message>
    <message>
        <source>壁紙の配置(&amp;P):</source>
        <translation>&amp;Position du fond d&apos;écran :</translation>
    </message>
    <message>
        <source>ページ幅に合わせる</source>
        <translation>Remplir</translation>
    </message>
    <message>
        <source>ページ縦幅に合わせる</source>
        <translation>Ajuster</translation>
    </message>
    <message>
        <source>拡大して表示</source>
        <translation>Étirer</translation>
    </message>
    <message>
        <source>並べて表示</source>
        <translation>Mosaïque</translation>
    </message>
    <message>
        <source>中央に表示</source>
        <translation>Centrer</translation>
    </message>
    <message>
        <source>スパン</source>
        <translation>Étendre</translation>
    </message>
    <message>
        <source>画像の縦横比を保って表示 </source>
        <translation>Garder les proportions </translation>
    </message>
</context>
<context>
    <name>Form5</name>
    <message>
        <source>スライドショー</source>
        <translation>Diaporama</translation>
    </message>
</context>
<context>
    <name>RecordWallpaper</name>
    <message>
        <source>WIN.INIを書き換えることが出来ません</source>
        <translation>WIN.INI ne peut pas être modifié.</translation>
    </message>
</context>
<context>
    <name>ReportNoDisplay</name>
    <message>
        <source>ディスプレイに接続できません (X11 も Wayland も見つかりません)</source>
        <translation>impossible de se connecter à un écran (ni X11 ni Wayland n&apos;est accessible)</translation>
    </message>
</context>
<context>
    <name>SaveSettings</name>
    <message>
        <source>環境設定を初期化ファイルに保存できませんでした</source>
        <translation>Les paramètres n&apos;ont pas pu être enregistrés dans le fichier d&apos;initialisation.</translation>
    </message>
</context>
<context>
    <name>ShowErrorMessage</name>
    <message>
        <source>エラー</source>
        <translation>Erreur</translation>
    </message>
</context>
<context>
    <name>StartUp</name>
    <message>
        <source>ＭＳ−Ｗｉｎｄｏｗｓ&#x3000;バージョン３．１専用です</source>
        <translation>Ce programme ne fonctionne que sous MS-Windows version 3.1.</translation>
    </message>
</context>
<context>
    <name>muralo</name>
    <message>
        <source>使い方: muralo [-h | --help | --version]
壁紙ファイルを画像で見て選び、デスクトップの壁紙にします。引数なしで起動すると
ウィンドウを開きます。

  -h, --help     この説明を表示して終了します
      --version  バージョンを表示して終了します

言語は LANGUAGE、LC_ALL、LC_MESSAGES、LANG の順に決まります。MURALO_LANGUAGE
または MURALO.INI の [Environment] Language= で指定することもできます (例: ja、en)。
</source>
        <translation>Usage : muralo [-h | --help | --version]
Choisissez le fond d&apos;écran du bureau en regardant les images. Sans option, le programme
ouvre sa fenêtre.

  -h, --help     afficher cette aide et quitter
      --version  afficher la version et quitter

La langue suit LANGUAGE, LC_ALL, LC_MESSAGES et LANG, dans cet ordre ; MURALO_LANGUAGE
ou Language= dans la section [Environment] de MURALO.INI en choisit une autre (par exemple
ja, en).
</translation>
    </message>
</context>
<context>
    <name>muralo-restore</name>
    <message>
        <source>壁紙を表示することが出来ません</source>
        <translation>le fond d&apos;écran ne peut pas être affiché</translation>
    </message>
    <message>
        <source>使い方: muralo-restore [-h | --help | --version]
MURALO が WIN.INI に記録した壁紙 ([Desktop] Wallpaper と、モニターごとの
Wallpaper.&lt;モニター&gt;) を、セッションが終わると壁紙を忘れるデスクトップ (X サーバー
だけのセッション、sway、その他の wlroots コンポジター) でもう一度表示します。
ログイン時に自動起動のエントリーから起動され、壁紙を自分で覚えているデスクトップ
では何もしません。

  -h, --help     この説明を表示して終了します
      --version  バージョンを表示して終了します
</source>
        <translation>Usage : muralo-restore [-h | --help | --version]
Réaffiche le fond d&apos;écran que MURALO a noté dans WIN.INI ([Desktop] Wallpaper, et l&apos;image
propre à un écran sous Wallpaper.&lt;écran&gt;), sur les bureaux qui l&apos;oublient à la fin de la
session (le serveur X seul, sway, les autres compositeurs wlroots). Il est lancé à la
connexion par son entrée de démarrage automatique et ne fait rien là où le bureau garde
lui-même son fond d&apos;écran.

  -h, --help     afficher cette aide et quitter
      --version  afficher la version et quitter
</translation>
    </message>
</context>
</TS>
